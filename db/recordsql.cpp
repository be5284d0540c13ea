#include "recordsql.h"

#include "dbtools.h"
#include "retryingtransaction.h"
#include "sqltokenizer.h"
#include "transactionguard.h"

#include <QRegularExpression>
#include <QSet>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QCoreApplication>

#include <charconv>
#include <cmath>

namespace {
// What the last statement run here on this thread told. Each thread speaks through its own connection and
// asks about its own statements: a worker's failure must not answer for the window's statements, nor a
// text be freed by one thread while another reads or writes it.
struct StatementState {
    QString errorText;
    bool failed = false;
    // Whether it failed because the server could not be reached, or gave up a lock.
    bool unreachable = false;
    bool lock = false;
    // ... or was refused, unsent, because a restore runs.
    bool restore = false;
};
thread_local StatementState t_statement;
thread_local qint64 t_changesSent = 0;

void noteError(const QSqlError& error)
{
    t_statement.errorText = error.text();
    t_statement.failed = true;
    t_statement.unreachable = RecordSql::isUnreachable(error);
    t_statement.lock = RetryingTransaction::isLockFailure(error);
    t_statement.restore = false;
}

// db: the connection the statement ran on, the program's when none is named.
bool failed(const QSqlQuery& q, const QString& sql, const QSqlDatabase* db = nullptr)
{
    // A change refused for a restore was never sent: the query has no error of its own to tell.
    if (t_statement.restore)
        return false;
    noteError(q.lastError());
    RetryingTransaction::noteFailure(q.lastError(), db ? *db : QSqlDatabase::database());
    qWarning("statement failed: %s: %s", qPrintable(sql.simplified().left(300)), qPrintable(t_statement.errorText));
    return false;
}

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, const QSqlDatabase* db = nullptr)
{
    if (!RecordSql::execBound(q, sql, values))
        return failed(q, sql, db);
    t_statement.failed = false;
    t_statement.unreachable = false;
    t_statement.lock = false;
    return true;
}

bool isWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// A whole number's digits, written by the standard library: a save writes thousands of ids.
template <typename Integer> void appendDecimal(QString* out, Integer n)
{
    char digits[24];
    out->append(QLatin1StringView(digits, std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

// Whether the driver writes the text as it is between quotes: it doubles quotes and backslashes and leaves
// every other character. A save writes hundreds of names, sizes and notes, and the driver's quoting makes a
// field of each and copies it twice even when there is nothing to double.
bool isOwnLiteral(QStringView text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            return false;
    return true;
}

// A date or time in that format, NULL when unset; false, with nothing appended, when it is no moment.
template <typename Moment> bool appendMoment(QString* out, const Moment& moment, const QString& format)
{
    if (moment.isNull())
        out->append(QLatin1StringView("NULL"));
    else if (moment.isValid())
        out->append(moment.toString(format));
    else
        return false;
    return true;
}

// Appends the value as an SQL literal: texts in the driver's own quoting (quotes doubled, backslashes
// escaped, so a text can never end its literal), bytes as hexadecimal. False, with nothing appended, for a
// value that goes only as a bound value. Written straight into the statement: a save writes thousands.
bool appendLiteral(QString* out, const QSqlDriver* driver, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        out->append(QLatin1StringView("NULL"));
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        out->append(value.value<bool>() ? QLatin1Char('1') : QLatin1Char('0'));
        return true;
    case QMetaType::Int:
        appendDecimal(out, value.value<int>());
        return true;
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        appendDecimal(out, value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        appendDecimal(out, value.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.metaType().id() == QMetaType::Double ? value.value<double>() : value.toDouble();
        if (!std::isfinite(d))
            return false;
        // In exponent form the server reads a double, as a bound double is: the shortest such form that
        // reads back to the same double, to its last bit. Written by the standard library: the toolkit's
        // number formatting costs ten times as much, and saving a line writes hundreds.
        char text[32];
        const auto [end, error] = std::to_chars(text, text + sizeof text, d, std::chars_format::scientific);
        if (error != std::errc())
            return false;
        out->append(QLatin1StringView(text, end - text));
        return true;
    }
    // A null text, bytes, date or time is NULL, as the driver binds it.
    case QMetaType::QDate:
        return appendMoment(out, value.toDate(), QStringLiteral("''yyyy-MM-dd''"));
    case QMetaType::QTime:
        return appendMoment(out, value.toTime(), QStringLiteral("''hh:mm:ss.zzz''"));
    case QMetaType::QDateTime:
        return appendMoment(out, value.toDateTime(), QStringLiteral("''yyyy-MM-dd hh:mm:ss.zzz''"));
    case QMetaType::QByteArray:
        if (value.toByteArray().isNull()) {
            out->append(QLatin1StringView("NULL"));
            return true;
        }
        // Bytes as hexadecimal digits: the statement's text goes as UTF-8, which would not keep them.
        out->append(QLatin1StringView("X'"));
        out->append(QLatin1StringView(value.toByteArray().toHex()));
        out->append(QLatin1Char('\''));
        return true;
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        if (text.isNull()) {
            out->append(QLatin1StringView("NULL"));
            return true;
        }
        if (isOwnLiteral(text)) {
            out->append(QLatin1Char('\''));
            out->append(text);
            out->append(QLatin1Char('\''));
            return true;
        }
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        out->append(driver->formatValue(field));
        return true;
    }
    default:
        return false;
    }
}

bool isStatementSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The positions of the placeholders of a statement as the program writes them: words, numbers, symbols,
// texts and quoted names, nothing else. False when the text holds more than that (a comment, a client
// command, a variable, a second statement, an unterminated text): the tokenizer then reads it. A save's
// statements hold thousands of placeholders, and the tokenizer's reading of every word costs more than
// the rest of making the statement.
bool plainPlaceholders(QStringView sql, QList<qsizetype>* at)
{
    const char16_t* text = sql.utf16();
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n && isStatementSpace(text[i]))
        ++i;
    // The command-line client's own line, at the start of a statement.
    static const QLatin1StringView delimiter("DELIMITER");
    if (n - i >= delimiter.size() && sql.mid(i, delimiter.size()).compare(delimiter, Qt::CaseInsensitive) == 0)
        return false;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'?':
            *at << i;
            break;
        case u'\'':
        case u'"':
        case u'`':
            // To the closing quote, as the tokenizer reads a text or name: backslash escapes outside names,
            // doubled quotes.
            for (++i;; ++i) {
                if (i >= n)
                    return false;
                if (text[i] == u'\\' && c != u'`')
                    ++i;
                else if (text[i] == c && (i + 1 >= n || text[i + 1] != c))
                    break;
                else if (text[i] == c)
                    ++i;
            }
            break;
        case u'-':
            if (i + 1 < n && text[i + 1] == u'-')
                return false;
            break;
        case u'/':
            if (i + 1 < n && text[i + 1] == u'*')
                return false;
            break;
        case u'#':
        case u'\\':
        case u'@':
        case u';':
            return false;
        default:
            break;
        }
    }
    return true;
}
}

QString RecordSql::withLiterals(const QSqlDriver* driver, const QString& sql, const QVariantList& values)
{
    QList<qsizetype> placeholders;
    placeholders.reserve(values.size());
    if (!plainPlaceholders(sql, &placeholders)) {
        placeholders.clear();
        SqlTokenizer tokenizer;
        SqlToken token;
        for (qsizetype at = 0; at < sql.size(); at += token.length) {
            tokenizer.next(sql, at, &token);
            if (token.kind == SqlToken::Unterminated)
                return QString();
            if (token.isSymbol('?', sql))
                placeholders << token.position;
        }
    }
    if (placeholders.size() != values.size())
        return QString();
    QString out;
    out.reserve(sql.size() + 16 * values.size());
    // The text between placeholders is copied a run at a time.
    qsizetype copied = 0;
    for (qsizetype i = 0; i < placeholders.size(); ++i) {
        out += QStringView(sql).mid(copied, placeholders.at(i) - copied);
        if (!appendLiteral(&out, driver, values.at(i)))
            return QString();
        copied = placeholders.at(i) + 1;
    }
    out += QStringView(sql).mid(copied);
    return out;
}

bool RecordSql::changesData(QStringView sql)
{
    // The first word, past spaces, opening parentheses and comments.
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const char16_t c = sql.at(i).unicode();
        if (isStatementSpace(c) || c == u'(') {
            ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 2;
        } else if (c == u'#' || (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                return false;
            i = end + 1;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && isWordChar(sql.at(end).unicode()))
        ++end;
    const QStringView word = sql.mid(i, end - i);
    static const char* const changing[] = { "INSERT", "UPDATE", "DELETE", "REPLACE", "TRUNCATE", "LOAD", "CREATE",
        "ALTER", "DROP", "RENAME", "REPAIR", "OPTIMIZE" };
    for (const char* w : changing)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool RecordSql::restoreRuns(const QSqlDriver* driver)
{
    if (!driver || driver->dbmsType() != QSqlDriver::MySqlServer || !driver->isOpen())
        return false;
    // The locks' names are made on the server from the session's database (as restoreLockName() makes them from
    // the connection's); the cleanup's lock is asked first, since a cleanup takes it before the restore's and
    // lets it go after.
    QSqlQuery q(driver->createResult());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT IS_USED_LOCK(CONCAT('quarn_rclean_', MD5(DATABASE()))), "
                               "IS_USED_LOCK(CONCAT('quarn_restore_', MD5(DATABASE()))), CONNECTION_ID()"))
        || !q.next()) {
        qWarning("whether a restore runs is not known: %s", qPrintable(q.lastError().text()));
        return false;
    }
    if (q.isNull(1))
        return false;
    const qulonglong holder = q.value(1).toULongLong();
    return holder != q.value(2).toULongLong() && (q.isNull(0) || q.value(0).toULongLong() != holder);
}

void RecordSql::noteRestoreRefused()
{
    noteError(QSqlError(QString(), restoreRunningText(), QSqlError::TransactionError));
    t_statement.restore = true;
}

bool RecordSql::lastRestoreRefused()
{
    return t_statement.failed && t_statement.restore;
}

qint64 RecordSql::changesSent()
{
    return t_changesSent;
}

QString RecordSql::failureText()
{
    if (lastRestoreRefused())
        return restoreRunningText();
    if (RetryingTransaction::lastRefusedBusy() || lastLockFailure())
        return RetryingTransaction::busyText();
    if (lastServerUnreachable())
        return unreachableText();
    const QString error = lastError();
    return QCoreApplication::translate("RecordSql", "保存失败:数据库出错。")
        + (error.isEmpty() ? QString() : QLatin1Char('\n') + error);
}

QString RecordSql::failureText(const QString& gone)
{
    return lastStatementFailed() || RetryingTransaction::lastRefusedBusy() ? failureText() : gone;
}

bool RecordSql::lastFailureBeyondTheRoad()
{
    return lastRestoreRefused() || RetryingTransaction::lastRefusedBusy() || lastLockFailure()
        || lastServerUnreachable();
}

bool RecordSql::execBound(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    RetryingTransaction::beforeStatement(q.driver());
    t_statement.restore = false;
    if (changesData(sql)) {
        // A change inside a transaction is checked at the commit, once, with whatever else the transaction holds.
        if (!TransactionGuard::inTransaction(q.driver()) && restoreRuns(q.driver())) {
            noteRestoreRefused();
            qWarning("statement refused, a restore runs: %s", qPrintable(sql.simplified().left(300)));
            return false;
        }
        ++t_changesSent;
    }
    if (values.isEmpty())
        return q.exec(sql);
    // Sent as one text statement with its values formatted by the driver: one round trip, where a
    // prepared statement costs three (prepare, execute, close). A value with no literal is bound.
    const QString text = withLiterals(q.driver(), sql, values);
    if (!text.isEmpty())
        return q.exec(text);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

bool RecordSql::isUnreachable(const QSqlError& error)
{
    // Can't connect, server gone away, connection lost during a statement, lost at the handshake; the session
    // ended by the server in the middle of a statement (killed, or the server shutting down).
    static const QStringList codes { QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("2006"),
        QStringLiteral("2013"), QStringLiteral("2055"), QStringLiteral("1927"), QStringLiteral("1053") };
    return codes.contains(error.nativeErrorCode());
}

QString RecordSql::unreachableText()
{
    return QCoreApplication::translate("RecordSql",
        "保存失败:无法连接到办公室的数据库服务器，什么也没有保存。请确认数据库服务器所在的电脑开着，"
        "并在那台电脑上启动本程序；连接恢复后（会有提示）再保存。");
}

bool RecordSql::lastStatementFailed()
{
    return t_statement.failed;
}

bool RecordSql::lastServerUnreachable()
{
    return t_statement.failed && t_statement.unreachable;
}

bool RecordSql::lastLockFailure()
{
    return t_statement.failed && t_statement.lock;
}

bool RecordSql::loadRow(const QString& sql, const QVariantList& values, QVariantList* row)
{
    QSqlQuery q;
    if (!run(q, sql, values) || !q.next())
        return false;
    row->clear();
    const int n = q.record().count();
    for (int i = 0; i < n; ++i)
        row->append(q.value(i));
    return true;
}

bool RecordSql::forEachRow(
    const QString& sql, const QVariantList& values, const std::function<void(const QSqlQuery&)>& row)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return false;
    while (q.next())
        row(q);
    return true;
}

QString RecordSql::marks(int n)
{
    return QStringList(qMax(0, n), QStringLiteral("?")).join(QStringLiteral(", "));
}

QString RecordSql::idTable(int n)
{
    QStringList rows(qMax(1, n), QStringLiteral("SELECT ?"));
    rows.first() = QStringLiteral("SELECT ? AS `id`");
    return QLatin1Char('(') + rows.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')');
}

QVariantList RecordSql::distinctIds(const QList<int>& ids)
{
    QVariantList out;
    QSet<int> seen;
    for (int id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    return out;
}

RecordSql::Result RecordSql::write(const QString& table, const QString& insertSql, const QString& updateSql, int* id,
    const QVariantList& values, QString* nativeError)
{
    const bool isNew = *id < 0;
    QSqlQuery q;
    if (!run(q, isNew ? insertSql : updateSql.arg(*id), values)) {
        if (nativeError)
            *nativeError = q.lastError().nativeErrorCode();
        return Failed;
    }
    if (isNew) {
        const QVariant newId = q.lastInsertId();
        if (!newId.isValid())
            return Failed;
        *id = newId.toInt();
        return Done;
    }
    // MariaDB counts changed rows, not matched ones: an unchanged row also reports 0.
    if (q.numRowsAffected() == 0 && !rowExists(table, *id))
        return RowMissing;
    return Done;
}

namespace {
QString quotedList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('`') + c + QLatin1Char('`');
    return quoted.join(QStringLiteral(", "));
}
}

bool RecordSql::loadTexts(const QString& table, const QStringList& columns, int id, QStringList* values)
{
    QVariantList row;
    if (!loadRow(QStringLiteral("SELECT %1 FROM `%2` WHERE `id` = ?").arg(quotedList(columns), table), { id }, &row))
        return false;
    values->clear();
    for (const QVariant& v : std::as_const(row))
        values->append(v.toString());
    return true;
}

RecordSql::Result RecordSql::writeColumns(
    const QString& table, const QStringList& columns, const QVariantList& values, int* id)
{
    QStringList sets;
    for (const QString& c : columns)
        sets << QLatin1Char('`') + c + QStringLiteral("` = ?");
    QVariantList bound;
    for (const QVariant& v : values)
        bound << (v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
    return write(table,
        QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)").arg(table, quotedList(columns), marks(int(columns.size()))),
        QStringLiteral("UPDATE `%1` SET %2 WHERE `id` = %3")
            .arg(table, sets.join(QStringLiteral(", ")), QStringLiteral("%1")),
        id, bound);
}

bool RecordSql::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    return run(q, sql, values);
}

bool RecordSql::run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    return ::run(q, sql, values);
}

bool RecordSql::run(const QSqlDatabase& db, QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    return ::run(q, sql, values, &db);
}

void RecordSql::noteFailed(const QSqlError& error, const QSqlDatabase& db)
{
    noteError(error);
    RetryingTransaction::noteFailure(error, db);
}

bool RecordSql::exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    return ::run(q, sql, values, &db);
}

int RecordSql::affected(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    return run(q, sql, values) ? q.numRowsAffected() : -1;
}

QVariantList RecordSql::values(const QString& sql, const QVariantList& values)
{
    QVariantList out;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return out;
    while (q.next())
        out << q.value(0);
    return out;
}

QString RecordSql::tooLongColumn(const QSqlError& error)
{
    // "Data too long for column 'name' at row 1"
    if (error.nativeErrorCode() != QLatin1String("1406"))
        return QString();
    static const QRegularExpression column(QStringLiteral("column '([^']+)'"));
    return column.match(error.databaseText()).captured(1);
}

int RecordSql::columnLength(const QString& table, const QString& column)
{
    // Asked after a failed statement: a query of its own, so the failure stays the last one recorded.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `CHARACTER_MAXIMUM_LENGTH` FROM `information_schema`.`COLUMNS` WHERE "
                             "`TABLE_SCHEMA` = DATABASE() AND `TABLE_NAME` = ? AND `COLUMN_NAME` = ?"));
    q.addBindValue(table);
    q.addBindValue(column);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QVariant RecordSql::dateTime(const QDateTime& value)
{
    return value.isValid() ? QVariant(value) : QVariant(QMetaType::fromType<QDateTime>());
}

namespace {

// One number as the server writes it; the toolkit's reading where it is no plain ASCII number.
double numberText(QStringView s)
{
    // The server writes a double in at most 24 characters ("-1.2345678901234567e-300").
    char ascii[32];
    if (s.size() >= qsizetype(sizeof ascii))
        return s.toDouble();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c > 127)
            return s.toDouble();
        ascii[i] = char(c);
    }
    double d = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + s.size(), d);
    if (error != std::errc() || end != ascii + s.size())
        return s.toDouble();
    return d;
}

} // namespace

double RecordSql::number(const QVariant& text)
{
    if (text.isNull())
        return 0;
    return numberText(text.toString());
}

bool RecordSql::numbers(const QVariant& list, qlonglong count, QList<double>* out)
{
    out->clear();
    const QString text = list.toString();
    if (count <= 0)
        return count == 0 && text.isEmpty();
    out->reserve(count);
    qsizetype from = 0;
    while (out->size() < count) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            break;
        *out << numberText(QStringView(text).mid(from, comma - from));
        from = comma + 1;
    }
    if (out->size() == count && from == text.size())
        return true;
    out->clear();
    return false;
}

QVariant RecordSql::value(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    if (!run(q, sql, values) || !q.next())
        return QVariant();
    return q.value(0);
}

QStringList RecordSql::column(const QString& sql, const QVariantList& values)
{
    QStringList out;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QList<int> RecordSql::ids(const QString& sql, const QVariantList& values)
{
    QList<int> out;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

bool RecordSql::rowExists(const QString& table, int id)
{
    QSqlQuery q;
    return run(q, QStringLiteral("SELECT 1 FROM `%1` WHERE `id` = ?").arg(table), { id }) && q.next();
}

QString RecordSql::lastError()
{
    return t_statement.errorText;
}
