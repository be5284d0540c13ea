#include "designrow.h"
#include "programdir.h"
#include "recordsql.h"

#include <QFile>
#include <QStringList>
#include <QVariant>

namespace {
bool update(const QString& sql, const QVariantList& values, int id)
{
    if (id < 0)
        return false;
    const int changed = RecordSql::affected(sql, values);
    if (changed != 0)
        return changed > 0;
    // An update that changes nothing matches no row only when the row is gone.
    return RecordSql::rowExists(QStringLiteral("design"), id);
}
}

namespace {
const char* const kColumns = "`name`, `script`, `script_ext`, `picture`, `tag`, `priority`, `group`";

// The columns of kColumns, in their order, from values.
void take(DesignRow& row, const QVariant* v)
{
    row.name = v[0].toString();
    row.script = v[1].toString();
    row.scriptExt = v[2].toString();
    row.picture = v[3].toByteArray();
    row.tag = v[4].toString();
    row.priority = v[5].toDouble();
    row.group = v[6].toString();
}
}

bool DesignRow::load(int designId)
{
    *this = DesignRow();
    id = designId;
    if (designId < 0)
        return false;
    // Read on every formula run of a tile: one text statement, not a prepared one's three round trips.
    QVariantList v;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT %1 FROM `design` WHERE `id` = ?").arg(QLatin1String(kColumns)), { designId }, &v))
        return false;
    take(*this, v.constData());
    return true;
}

QString DesignRow::rowsStatement(const QList<int>& ids)
{
    // Ids are numbers made here, never typed text.
    QStringList numbers;
    for (int i : ids)
        numbers << QString::number(i);
    if (numbers.isEmpty())
        numbers << QStringLiteral("NULL");
    return QStringLiteral("SELECT `id`, %1 FROM `design` WHERE `id` IN (%2)")
        .arg(QLatin1String(kColumns), numbers.join(QLatin1Char(',')));
}

DesignRow DesignRow::fromValues(const QVariant* values)
{
    DesignRow row;
    row.id = values[0].toInt();
    take(row, values + 1);
    return row;
}

bool DesignRow::saveScripts() const
{
    return update(QStringLiteral("UPDATE `design` SET `script` = ?, `script_ext` = ? WHERE `id` = ?"),
        { script, scriptExt, id }, id);
}

bool DesignRow::saveTag() const
{
    return update(QStringLiteral("UPDATE `design` SET `tag` = ? WHERE `id` = ?"), { tag, id }, id);
}

bool DesignRow::savePriority() const
{
    return update(QStringLiteral("UPDATE `design` SET `priority` = ? WHERE `id` = ?"), { priority, id }, id);
}

QString DesignRow::picFilePath(int designId)
{
    return programDir() + QStringLiteral("/design/pic") + QStringLiteral("/%1.png").arg(designId);
}

void DesignRow::removePicFile() const
{
    QFile::remove(picFilePath());
}
