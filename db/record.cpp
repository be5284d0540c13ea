/*
 * Loads, inserts, updates and removes single table rows for record classes that describe their
 * fields through describeColumns(); lists of values follow the order of that description. A load
 * or save leaves two snapshots: the fields as they stood then, and the row's values in normalized
 * form. updateRow() compares the fields with the first to find what to write, and the locked row
 * with the second to find what another user changed meanwhile. Why a save failed is left in
 * m_saveError and the members beside it, from which saveErrorText() builds the message.
 */
#include "record.h"

#include "dbtools.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The names go between the backticks unescaped, so they must be plain column names.
QString quotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << QLatin1Char('`') + n + QLatin1Char('`');
    return quoted.join(QLatin1String(", "));
}

QString tr(const char* text)
{
    return QCoreApplication::translate("Record", text);
}
}

QStringList RecordColumns::names() const
{
    QStringList out;
    for (const Column& c : m_columns)
        out << QString::fromLatin1(c.name);
    return out;
}

void Record::setSaveError(SaveError error)
{
    m_saveError = error;
    // Reachability is read from RecordSql's last statement, so this has to be called before
    // another one runs.
    if (error == DatabaseError)
        m_unreachable = RecordSql::lastServerUnreachable();
}

QString Record::saveErrorText() const
{
    switch (m_saveError) {
    case NoError:
        return QString();
    case NotStored:
        return tr("这条记录还没有保存。");
    case RowMissing:
        return tr("保存失败:这条记录已被其他用户删除。");
    case Duplicate:
        return tr("保存失败:已有相同的记录。");
    case Conflict:
        return conflictText(m_conflictCaptions, m_conflictValues);
    case Busy:
        // Busy covers both a lock that was given up and a running restore. The two are told apart
        // by comparing the text, so markRestoreRefused() has to store exactly
        // restoreRunningText().
        return m_errorText == restoreRunningText() ? m_errorText : RetryingTransaction::busyText();
    case TooLong:
        // Without a known column length the message leaves the number out.
        if (m_tooLongLimit > 0)
            return tr("保存失败:“%1”太长，最多%2个字，请缩短后再保存。")
                .arg(m_tooLongField, QString::number(m_tooLongLimit));
        return tr("保存失败:“%1”太长，请缩短后再保存。").arg(m_tooLongField);
    case DatabaseError:
        if (m_unreachable)
            return RecordSql::unreachableText();
        return tr("保存失败:数据库出错。") + (m_errorText.isEmpty() ? QString() : QLatin1Char('\n') + m_errorText);
    }
    return QString();
}

QString Record::conflictText(const QStringList& captions, const QVariantList& values)
{
    QStringList fields;
    // A caption without a matching value is shown with an empty one.
    for (int i = 0; i < captions.size(); ++i)
        fields << tr("“%1”已保存的值:%2").arg(captions.at(i), values.value(i).toString());
    return tr("保存失败:其他用户刚修改了同一项内容。\n%1\n请重新打开这条记录后再修改。")
        .arg(fields.join(QLatin1Char('\n')));
}

bool Record::removeRow(const QString& table, int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `%1` WHERE `id` = ?").arg(table), { id });
}

// Unlike removeRow(), which asks only that the statement succeeds, this is true only when a row
// was really deleted.
bool Record::removeFoundRow(const QString& table, int id)
{
    return RecordSql::affected(QStringLiteral("DELETE FROM `%1` WHERE `id` = ?").arg(table), { id }) > 0;
}

// insertRow() sets the id and the snapshots as soon as its statement succeeds. If a surrounding
// transaction is then rolled back, putting this state back keeps the record from passing for a
// stored one.
Record::State Record::recordState()
{
    return State { recordId(), m_fieldSnapshot, m_storedSnapshot };
}

// The field values and the save error are not part of the state and stay as they are.
void Record::restoreRecordState(const State& state)
{
    recordId() = state.id;
    m_fieldSnapshot = state.fields;
    m_storedSnapshot = state.stored;
}

void Record::markBusy()
{
    m_saveError = Busy;
}

void Record::markRestoreRefused()
{
    m_saveError = Busy;
    m_errorText = restoreRunningText();
}

void Record::markUnreachable()
{
    m_saveError = DatabaseError;
    m_unreachable = true;
}

// The lock failure is asked for first, so that it is reported as Busy and not as a database error.
// Only when no statement failed does a missing row count as deleted.
Record::SaveError Record::whyNoRow()
{
    if (RecordSql::lastLockFailure())
        return Busy;
    return RecordSql::lastStatementFailed() ? DatabaseError : RowMissing;
}

bool Record::takeRestoreRefusal()
{
    if (!RecordSql::lastRestoreRefused())
        return false;
    markRestoreRefused();
    return true;
}

void Record::takeStatementError(const QSqlError& error, const char* what)
{
    // When a running restore refused the statement, that refusal is the whole report: error is
    // neither sorted nor logged.
    if (takeRestoreRefusal())
        return;
    RetryingTransaction::noteFailure(error);
    // 1062 is the server's code for a duplicate key entry.
    if (error.nativeErrorCode() == QLatin1String("1062"))
        m_saveError = Duplicate;
    else if (RetryingTransaction::isLockFailure(error))
        m_saveError = Busy;
    else if (const QString column = RecordSql::tooLongColumn(error); !column.isEmpty()) {
        // The user is told the caption of the field, not the column name, and the length comes
        // from the record's own table.
        m_saveError = TooLong;
        m_tooLongField = columnCaption(column);
        m_tooLongLimit = RecordSql::columnLength(recordTable(), column);
    } else
        m_saveError = DatabaseError;
    m_errorText = error.text();
    m_unreachable = RecordSql::isUnreachable(error);
    qWarning("%s %s failed: %s", what, qPrintable(recordTable()), qPrintable(m_errorText));
}

// Takes over the whole report of a part's failed save, so that saveErrorText() here gives the
// part's message. The conflict columns are then columns of the part's table, not of this one.
void Record::takeSaveError(const Record& part)
{
    m_saveError = part.m_saveError;
    m_errorText = part.m_errorText;
    m_unreachable = part.m_unreachable;
    m_conflictColumns = part.m_conflictColumns;
    m_tooLongField = part.m_tooLongField;
    m_tooLongLimit = part.m_tooLongLimit;
    m_conflictCaptions = part.m_conflictCaptions;
    m_conflictValues = part.m_conflictValues;
}

bool Record::loadRecord(int id)
{
    RecordColumns columns;
    describeColumns(columns);
    const QString sql
        = QStringLiteral("SELECT `id`, %1 FROM `%2` WHERE `id` = ?").arg(quotedNames(columns.names()), recordTable());
    return loadFrom(sql, { id }, true);
}

// The condition becomes part of the statement as it stands; only values are bound, one for each ?
// in it. When several rows match, which one is loaded is not defined, since the query has no
// order.
bool Record::loadRecordWhere(const QString& condition, const QVariantList& values)
{
    RecordColumns columns;
    describeColumns(columns);
    const QString sql = QStringLiteral("SELECT `id`, %1 FROM `%2` WHERE %3 LIMIT 1")
                            .arg(quotedNames(columns.names()), recordTable(), condition);
    return loadFrom(sql, values, true);
}

// Hands over each row without changing this record. The id comes apart from the values, which is
// the form takeRow() expects.
bool Record::readRows(const QString& condition, const QVariantList& values,
    const std::function<void(int id, const QVariantList& row)>& take)
{
    RecordColumns columns;
    describeColumns(columns);
    const int n = int(columns.columns().size());
    const QString sql = QStringLiteral("SELECT `id`, %1 FROM `%2` WHERE %3 ORDER BY `id`")
                            .arg(quotedNames(columns.names()), recordTable(), condition);
    return RecordSql::forEachRow(sql, values, [&](const QSqlQuery& q) {
        QVariantList row;
        row.reserve(n);
        // Column 0 is the id, so with three described columns the values are at 1, 2 and 3.
        for (int i = 1; i <= n; ++i)
            row << q.value(i);
        take(q.value(0).toInt(), row);
    });
}

bool Record::loadFrom(const QString& sql, const QVariantList& values, bool withId)
{
    QVariantList row;
    // On failure the id, the fields and the snapshots stay untouched. NotStored is set both for a
    // missing row and for a failed read; whyNoRow() tells these apart.
    if (!RecordSql::loadRow(sql, values, &row)) {
        m_saveError = NotStored;
        return false;
    }
    RecordColumns columns;
    describeColumns(columns);
    // With the id in front, described column i is found at i + 1, otherwise at i.
    const int offset = withId ? 1 : 0;
    if (withId)
        recordId() = row.at(0).toInt();
    const auto& cols = columns.columns();
    for (int i = 0; i < cols.size(); ++i)
        cols.at(i).set(row.at(i + offset));
    takeLoadedSnapshot(columns);
    m_saveError = NoError;
    return true;
}

void Record::takeRow(int id, const QVariantList& row)
{
    RecordColumns columns;
    describeColumns(columns);
    recordId() = id;
    const auto& cols = columns.columns();
    // A row that is too short gives invalid values for its last columns instead of reading past
    // the end.
    for (int i = 0; i < cols.size(); ++i)
        cols.at(i).set(row.value(i));
    takeLoadedSnapshot(columns);
    m_saveError = NoError;
}

// First makes the record look as if it had just loaded the row as read, then sets the typed values
// over it. The snapshots thus hold what the user saw, so a save writes only the typed differences
// and checks them for conflicts.
void Record::takeEdit(const QSqlRecord& read, const QSqlRecord& typed)
{
    RecordColumns columns;
    describeColumns(columns);
    const auto& cols = columns.columns();
    const QVariant readId = read.value(QStringLiteral("id"));
    // A row read without an id is a new one, and the next save inserts it.
    if (readId.isNull()) {
        forgetStoredRow();
    } else {
        QVariantList row;
        row.reserve(cols.size());
        for (const auto& c : cols)
            row << read.value(QLatin1String(c.name));
        takeRow(readId.toInt(), row);
    }
    for (const auto& c : cols) {
        // A column absent from typed keeps the value the field already has.
        const int at = typed.indexOf(QLatin1String(c.name));
        if (at >= 0)
            c.set(typed.value(at));
    }
}

void Record::takeLoadedSnapshot(const RecordColumns& columns)
{
    // Fields just set from the row read back as the row normalized: one list serves as both.
    m_fieldSnapshot.clear();
    const auto& cols = columns.columns();
    m_fieldSnapshot.reserve(cols.size());
    for (const auto& c : cols)
        m_fieldSnapshot << c.get();
    m_storedSnapshot = m_fieldSnapshot;
}

// The two lists may differ. If a field holds 1.234 and its column keeps two decimals, the field
// snapshot has 1.234 and the stored one 1.23, so the next save sees neither an edit nor another
// user's change.
void Record::takeSnapshot(const RecordColumns& columns, const QVariantList& stored)
{
    m_fieldSnapshot.clear();
    m_storedSnapshot.clear();
    const auto& cols = columns.columns();
    m_fieldSnapshot.reserve(cols.size());
    m_storedSnapshot.reserve(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        m_fieldSnapshot << cols.at(i).get();
        m_storedSnapshot << cols.at(i).normalize(stored.value(i));
    }
}

bool Record::saveRecord()
{
    // The old report has to go first: updateRow() takes a non-empty m_conflictColumns as a
    // conflict, so a leftover would fail this save as well.
    m_saveError = NoError;
    m_errorText.clear();
    m_unreachable = false;
    m_conflictColumns.clear();
    m_conflictCaptions.clear();
    m_conflictValues.clear();
    RecordColumns columns;
    describeColumns(columns);
    // A negative id marks a record without a row.
    return recordId() < 0 ? insertRow(columns) : updateRow(columns);
}

bool Record::insertRow(const RecordColumns& columns)
{
    const QStringList names = columns.names();
    QStringList marks;
    QVariantList values;
    for (const auto& c : columns.columns()) {
        marks << QStringLiteral("?");
        values << c.get();
    }
    QSqlQuery q;
    q.setForwardOnly(true);
    // The new row's id and what the database made of the values (rounded decimals, trimmed texts), which a
    // later save compares to, come back from the insert itself.
    if (!RecordSql::execBound(q,
            QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3) RETURNING `id`, %2")
                .arg(recordTable(), quotedNames(names), marks.join(QLatin1String(", "))),
            values)
        || !q.next() || q.isNull(0)) {
        takeStatementError(q.lastError(), "insert into");
        return false;
    }
    // Set only after the insert succeeded, so a failed one leaves the record new and a further
    // save inserts again.
    recordId() = q.value(0).toInt();
    QVariantList stored;
    for (int i = 1; i <= int(names.size()); ++i)
        stored << q.value(i);
    takeSnapshot(columns, stored);
    return true;
}

bool Record::updateRow(const RecordColumns& columns)
{
    const auto& cols = columns.columns();
    // Without snapshots there is nothing to compare with, so the conflict check below is skipped
    // too and the fields overwrite the row.
    const bool known = m_fieldSnapshot.size() == cols.size();
    QList<int> changed;
    for (int i = 0; i < cols.size(); ++i) {
        // A record that was never loaded writes every field.
        if (!known || cols.at(i).get() != m_fieldSnapshot.at(i))
            changed << i;
    }
    const QStringList names = columns.names();
    const QString table = recordTable();
    const int id = recordId();

    // The transaction has to begin before the locking read. It holds the row lock until the
    // commit, so nobody can change the row between the comparison and the update.
    TransactionGuard guard;
    QVariantList stored;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT %1 FROM `%2` WHERE `id` = ? FOR UPDATE").arg(quotedNames(names), table), { id },
            &stored)) {
        // A row that could not be read because the server is away or a lock was given up is not a deleted row.
        if (RecordSql::lastLockFailure()) {
            m_saveError = Busy;
            m_errorText = RecordSql::lastError();
            return false;
        }
        // The row counts as deleted only when no statement failed and a second look does not find
        // it either.
        m_saveError = RecordSql::lastStatementFailed() || RecordSql::rowExists(table, id) ? DatabaseError : RowMissing;
        if (m_saveError == DatabaseError) {
            m_errorText = RecordSql::lastError();
            m_unreachable = RecordSql::lastServerUnreachable();
        }
        return false;
    }

    QStringList sets;
    QVariantList values;
    QList<int> written;
    for (int i : changed) {
        const QVariant now = cols.at(i).normalize(stored.at(i));
        const QVariant mine = cols.at(i).get();
        // Say 5 was loaded and the user typed 7. If the row still holds 5, 7 is written; if it
        // holds 7, both users agree and there is no conflict; if it holds 6, that is a conflict
        // and 6 is reported.
        if (known && now != m_storedSnapshot.at(i) && now != cols.at(i).normalize(mine)) {
            m_conflictColumns << names.at(i);
            m_conflictCaptions << columnCaption(names.at(i));
            m_conflictValues << now;
            continue;
        }
        sets << QStringLiteral("`%1` = ?").arg(names.at(i));
        values << mine;
        written << i;
    }
    // One conflict stops the whole save, and the other changed fields are not written either. The
    // loop ran to its end so that the message can name all conflicting fields at once.
    if (!m_conflictColumns.isEmpty()) {
        m_saveError = Conflict;
        return false;
    }
    // With nothing changed no update runs, but the read above has still noticed a deleted row.
    if (!sets.isEmpty()) {
        QSqlQuery q;
        if (!RecordSql::execBound(q,
                QStringLiteral("UPDATE `%1` SET %2 WHERE `id` = %3")
                    .arg(table, sets.join(QLatin1String(", ")), QString::number(id)),
                values)) {
            takeStatementError(q.lastError(), "update of");
            return false;
        }
        // Read back before the commit, while the row is still locked, so the values are what the
        // database made of this save and not a later change by someone else.
        RecordSql::loadRow(
            QStringLiteral("SELECT %1 FROM `%2` WHERE `id` = ?").arg(quotedNames(names), table), { id }, &stored);
    }
    if (!guard.commit()) {
        // A commit refused by a restore has its own message, which the general error below would
        // replace.
        if (takeRestoreRefusal())
            return false;
        m_saveError = DatabaseError;
        m_errorText = RecordSql::lastError();
        // A connection found closed after the failed commit also counts as an unreachable server.
        m_unreachable = !QSqlDatabase::database().isOpen() || RecordSql::lastServerUnreachable();
        return false;
    }
    // Every field was written, so the whole row can serve as the new snapshot.
    if (!known) {
        takeSnapshot(columns, stored);
        return true;
    }
    // Only what this save wrote is now known; the other fields still stand for what this user last saw,
    // so a later change of them is still checked against what another user may have stored meanwhile.
    for (int i : std::as_const(written)) {
        m_fieldSnapshot[i] = cols.at(i).get();
        m_storedSnapshot[i] = cols.at(i).normalize(stored.at(i));
    }
    for (int i : std::as_const(changed))
        m_fieldSnapshot[i] = cols.at(i).get();
    return true;
}

bool Record::removeRecord()
{
    // After a successful delete the record still has its id and snapshots; forgetStoredRow() is
    // what clears them.
    if (recordId() < 0) {
        m_saveError = NotStored;
        return false;
    }
    return removeRow(recordTable(), recordId());
}

// The field values stay, so the next saveRecord() inserts them as a new row.
void Record::forgetStoredRow()
{
    recordId() = -1;
    m_fieldSnapshot.clear();
    m_storedSnapshot.clear();
}
