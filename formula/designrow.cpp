#include "designrow.h"
#include "programdir.h"
#include "recordsql.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
bool update(const QString& sql, const QVariant& value, int id)
{
    if (id < 0)
        return false;
    QSqlQuery q;
    q.prepare(sql);
    q.addBindValue(value);
    q.addBindValue(id);
    if (!q.exec()) {
        qWarning("design update failed: %s", qPrintable(q.lastError().text()));
        return false;
    }
    if (q.numRowsAffected() > 0)
        return true;
    // An update that changes nothing matches no row only when the row is gone.
    QSqlQuery check;
    check.prepare(QStringLiteral("SELECT 1 FROM `design` WHERE `id` = ?"));
    check.addBindValue(id);
    return check.exec() && check.next();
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
    if (id < 0)
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE `design` SET `script` = ?, `script_ext` = ? WHERE `id` = ?"));
    q.addBindValue(script);
    q.addBindValue(scriptExt);
    q.addBindValue(id);
    if (!q.exec()) {
        qWarning("design update failed: %s", qPrintable(q.lastError().text()));
        return false;
    }
    if (q.numRowsAffected() > 0)
        return true;
    QSqlQuery check;
    check.prepare(QStringLiteral("SELECT 1 FROM `design` WHERE `id` = ?"));
    check.addBindValue(id);
    return check.exec() && check.next();
}

bool DesignRow::saveTag() const
{
    return update(QStringLiteral("UPDATE `design` SET `tag` = ? WHERE `id` = ?"), tag, id);
}

bool DesignRow::savePriority() const
{
    return update(QStringLiteral("UPDATE `design` SET `priority` = ? WHERE `id` = ?"), priority, id);
}

QString DesignRow::picFilePath(int designId)
{
    return programDir() + QStringLiteral("/design/pic") + QStringLiteral("/%1.png").arg(designId);
}

void DesignRow::removePicFile() const
{
    QFile::remove(picFilePath());
}
