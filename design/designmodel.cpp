/*
 * Serves the design table in two roles: as a list model narrowed by filterByIds(), and as one
 * record whose public fields load() fills and save() writes. The id queries return just ids in a
 * shared order, leaving it to the caller what to load for them. Pictures can be large, so
 * loadWithoutPicture() and loadPicture() allow them to be read apart from the rest. Export and
 * import turn records into text and back, and an import stores its records through save() inside
 * one transaction.
 */
#include "designmodel.h"

#include "recordsql.h"

#include "designexport.h"
#include "programdir.h"
#include "transactionguard.h"
#include "xsqltabelmodel.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The order is a contract: load() reads these columns as values 0 to 8, and save() binds its
// values in the same order, for the UPDATE text too. A column added or moved here has to change in
// all those places.
const char* const kColumns = "`name`, `script`, `script_ext`, `picture`, `tag`, `priority`, `group`, `note`, "
                             "`pic_filename`";
// Starts with a space because it is appended directly to a statement. The backquotes are needed,
// as group is a reserved word.
const char* const kOrder = " ORDER BY `group` ASC ,`priority` ASC ";

// A failure is logged and gives an empty list, which the caller cannot tell from a query that
// matched nothing.
QList<int> ids(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    q.setForwardOnly(true);
    QList<int> result;
    if (!q.prepare(sql)) {
        qWarning("design ids: %s", qPrintable(q.lastError().text()));
        return result;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("design ids: %s", qPrintable(q.lastError().text()));
        return result;
    }
    while (q.next())
        result.append(q.value(0).toInt());
    return result;
}

// The text as a LIKE pattern that matches it anywhere, its wildcards taken literally.
QString containsPattern(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled first; done later, this would also double those put before the
    // wildcards. The text 50%_a ends up as %50\%\_a%.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString nullable(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

DesignModel::DesignModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // Only names the table, no rows are read yet.
    setTable(QStringLiteral("design"));
}

// A record has no Qt parent, so whoever creates it with new has to delete it. A negative id means
// a new design and runs no query.
DesignModel::DesignModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

DesignModel::~DesignModel() = default;

void DesignModel::load(int id)
{
    this->id = id;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM `design` WHERE `id`=?").arg(QLatin1String(kColumns)));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;
    name = nullable(q.value(0));
    script = nullable(q.value(1));
    script_ext = nullable(q.value(2));
    picture = q.value(3).isNull() ? QByteArray() : q.value(3).toByteArray();
    tag = nullable(q.value(4));
    priority = q.value(5).toDouble();
    group = nullable(q.value(6));
    note = nullable(q.value(7));
    pic_filename = nullable(q.value(8));
}

bool DesignModel::save()
{
    m_error = Error::None;
    m_errorText.clear();
    // Checked before the database is asked. A picture of exactly 16777215 bytes still passes.
    if (picture.size() > maxPictureBytes) {
        m_error = Error::TooLarge;
        m_errorText = tr("图片过大，不能超过 %1 字节").arg(maxPictureBytes);
        return false;
    }
    QSqlQuery q;
    // Same order as kColumns. A null picture is bound as a null of the byte array type and is
    // stored as NULL, while an empty array that is not null is bound as it is.
    QVariantList values { name, script, script_ext,
        picture.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(picture), tag, priority, group, note,
        pic_filename };
    // The tenth value belongs to the WHERE of the UPDATE; the INSERT has only nine places.
    if (id >= 0)
        values << id;
    if (!RecordSql::run(q,
            id < 0 ? QStringLiteral("INSERT INTO  `design` (%1)  VALUES ( ? , ? , ? , ? , ? , ? , ? , ? , ? ) ")
                         .arg(QLatin1String(kColumns))
                   : QStringLiteral("UPDATE  `design` SET `name` =?, `script` =?, `script_ext` =?, `picture` =?, "
                                    "`tag` =?, `priority` =?, `group` =?, `note` =?, `pic_filename` =?  WHERE `id`=?"),
            values)) {
        const QSqlError e = q.lastError();
        // 1062: the unique key on the name refused a repeated name.
        if (e.nativeErrorCode() == QLatin1String("1062")) {
            m_error = Error::Duplicate;
            m_errorText = tr("保存失败，该名称已经存在");
        } else {
            m_error = Error::Database;
            m_errorText = RecordSql::failureText();
        }
        return false;
    }
    if (id < 0) {
        id = q.lastInsertId().toInt();
        return true;
    }
    // Zero affected rows alone proves nothing: saving a design with the values it already has can
    // report 0 too. Only when the row is really missing does the save count as failed.
    if (q.numRowsAffected() == 0 && !exists(id)) {
        // Changed nothing because another workstation deleted the design meanwhile.
        m_error = Error::Gone;
        m_errorText = tr("保存失败，该加工样式已被删除");
        return false;
    }
    return true;
}

bool DesignModel::remove()
{
    return remove(id);
}

QByteArray DesignModel::loadPicture()
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `picture` FROM `design` WHERE `id`=?"));
    q.addBindValue(id);
    // Only a row that was found replaces the picture; otherwise the one already held is returned.
    if (q.exec() && q.next())
        picture = q.value(0).toByteArray();
    return picture;
}

QString DesignModel::picFilePath() const
{
    return picFilePath(id);
}

void DesignModel::removePicFile() const
{
    QFile::remove(picFilePath());
}

// An empty list shows no rows, unlike getIdsByGroups(), where it means all designs. IN with empty
// brackets is not valid in MySQL, so a condition that is never true takes its place. Ids 3 and 7
// give the list 3,7.
void DesignModel::filterByIds(const QList<int>& ids)
{
    QStringList parts;
    for (int i : ids)
        parts << QString::number(i);
    // The model reads the rows it holds again itself as its filter is set: one reading, not two.
    XSqlTabelModel::refilter(this,
        parts.isEmpty() ? QStringLiteral("0=1") : QStringLiteral(" `id` IN ( %1)").arg(parts.join(QLatin1Char(','))));
}

QList<int> DesignModel::getAllIds()
{
    return ids(QStringLiteral("SELECT id FROM  `design`") + QLatin1String(kOrder));
}

// The condition goes into the text unchanged, so it has to be complete SQL with its values already
// in it and without the word WHERE.
QString DesignModel::idsStatement(const QString& condition)
{
    return QStringLiteral("SELECT `id` FROM `design`")
        + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) + QLatin1String(kOrder);
}

QList<int> DesignModel::getIdsByGroup(const QString& group)
{
    if (group.isEmpty())
        return getAllIds();
    return ids(QStringLiteral("SELECT id  FROM  `design` WHERE `group` = ?") + QLatin1String(kOrder), { group });
}

QList<int> DesignModel::getIdsByName(const QString& text)
{
    if (text.isEmpty())
        return getAllIds();
    return ids(QStringLiteral("SELECT id FROM  `design` WHERE `name` LIKE ?") + QLatin1String(kOrder),
        { containsPattern(text) });
}

QList<int> DesignModel::getIdsByGroups(const QStringList& groups)
{
    if (groups.isEmpty())
        return getAllIds();
    // A list holding just one empty name therefore gives all designs. In a longer list an empty
    // name matches only designs whose group is empty.
    if (groups.size() == 1)
        return getIdsByGroup(groups.first());
    QStringList marks;
    QVariantList values;
    // One placeholder per name, with the values in the same order: three groups give ?,?,? and
    // three bound names.
    for (const QString& g : groups) {
        marks << QStringLiteral("?");
        values << g;
    }
    return ids(QStringLiteral("SELECT id  FROM  `design` WHERE `group` IN (%1)").arg(marks.join(QLatin1Char(',')))
            + QLatin1String(kOrder),
        values);
}

// False also when the query itself fails.
bool DesignModel::exists(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM `design` WHERE `id` = ?"));
    q.addBindValue(id);
    return q.exec() && q.next();
}

QString DesignModel::getGroupById(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `group`  FROM `design` WHERE `id`=?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

double DesignModel::maxPriority(const QString& group)
{
    if (group.isEmpty())
        return 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT max(priority)  FROM `design` WHERE `group`=?"));
    q.addBindValue(group);
    if (q.exec() && q.next())
        return q.value(0).toDouble();
    return 0;
}

bool DesignModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `design`  WHERE `id`=?"), { id });
}

// A missing row, a NULL picture and a failed query all give an empty array.
QByteArray DesignModel::loadPicture(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `picture` FROM `design` WHERE `id`=?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return q.value(0).toByteArray();
    return QByteArray();
}

DesignModel* DesignModel::loadWithoutPicture(int id)
{
    // Unlike load(), this sets the id only when the row was found, so id -1 in the result means
    // nothing was read. The picture field stays null, and save() writes every column: call
    // loadPicture() on the record before saving it, or the stored picture is replaced by NULL.
    auto* record = new DesignModel(-1);
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT `name`, `script`, `script_ext` , `tag`, `priority`, `group`, `note`, "
                             "`pic_filename` FROM `design` WHERE `id`=?"));
    q.addBindValue(id);
    if (q.exec() && q.next()) {
        record->name = nullable(q.value(0));
        record->script = nullable(q.value(1));
        record->script_ext = nullable(q.value(2));
        // With the picture left out of the query, values from here on sit one place lower than in
        // load().
        record->tag = nullable(q.value(3));
        record->priority = q.value(4).toDouble();
        record->group = nullable(q.value(5));
        record->note = nullable(q.value(6));
        record->pic_filename = nullable(q.value(7));
        record->id = id;
    }
    return record;
}

QString DesignModel::picCacheDir()
{
    return programDir() + QLatin1String("/design/pic");
}

QString DesignModel::picFilePath(int id)
{
    return picCacheDir() + QStringLiteral("/%1.png").arg(id);
}

QString DesignModel::toSqlInsert(const QList<int>& ids)
{
    QString text;
    for (int id : ids) {
        DesignModel record(id);
        // The group is not handed over, since importSql() gets the target group from its caller.
        DesignExportRow row;
        row.name = record.name;
        row.script = record.script;
        row.script_ext = record.script_ext;
        row.picture = record.picture;
        row.tag = record.tag;
        row.priority = record.priority;
        row.note = record.note;
        row.pic_filename = record.pic_filename;
        text += DesignExport::insertStatement(row) + QLatin1String(";\n");
    }
    return text;
}

QString DesignModel::sampleFile()
{
    return programDir() + QStringLiteral("/samples/sample_designs.fmz");
}

bool DesignModel::catalogueEmpty()
{
    QSqlQuery q;
    // One row is enough for the answer, so the table is not counted.
    return q.exec(QStringLiteral("SELECT 1 FROM `design` LIMIT 1")) && !q.next();
}

bool DesignModel::importSql(const QString& sql, const QString& group, QString* error)
{
    // The whole text is parsed before the transaction begins, so a malformed text never touches
    // the database.
    QList<DesignExportRow> rows;
    if (!DesignExport::parse(sql, &rows, error))
        return false;
    QSqlDatabase db = QSqlDatabase::database();
    TransactionGuard guard(db);
    if (!guard.isActive()) {
        if (error)
            *error = RecordSql::failureText();
        return false;
    }
    for (const DesignExportRow& row : rows) {
        // With id -1 save() always inserts: a design whose name is already taken is refused as a
        // duplicate, not overwritten.
        DesignModel record(-1);
        record.name = row.name;
        record.script = row.script;
        record.script_ext = row.script_ext;
        record.picture = row.picture;
        record.tag = row.tag;
        record.priority = row.priority;
        record.group = group;
        record.note = row.note;
        record.pic_filename = row.pic_filename;
        // Returning without a commit leaves it to the guard to undo the designs stored so far. If
        // the third of five is refused, the first two are not kept either.
        if (!record.save()) {
            // Both places are filled by one arg() call, so a design name that itself contains %2
            // stays as it is.
            if (error)
                *error = tr("加工样式“%1”: %2").arg(row.name, record.lastErrorText());
            return false;
        }
    }
    if (!guard.commit()) {
        if (error)
            *error = RecordSql::failureText();
        return false;
    }
    return true;
}
