#include "designrow.h"
#include "programdir.h"
#include "recordsql.h"

#include <QFile>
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

bool DesignRow::load(int designId)
{
    *this = DesignRow();
    id = designId;
    if (designId < 0)
        return false;
    // Read on every formula run of a tile: one text statement, not a prepared one's three round trips.
    QVariantList v;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `name`, `script`, `script_ext`, `picture`, `tag`, `priority`, "
                                           "`group` FROM `design` WHERE `id` = ?"),
            { designId }, &v))
        return false;
    name = v.at(0).toString();
    script = v.at(1).toString();
    scriptExt = v.at(2).toString();
    picture = v.at(3).toByteArray();
    tag = v.at(4).toString();
    priority = v.at(5).toDouble();
    group = v.at(6).toString();
    return true;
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
