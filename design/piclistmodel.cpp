/*
 * Serves table `pic_list` in two separate ways. The parent constructor sets up the inherited table
 * model and its headings, while the id constructor sets no table and works through the public
 * fields with queries of its own on the default connection. load() fills those fields and save()
 * writes all of them back. The sign of id alone decides between insert and update.
 */
#include "piclistmodel.h"

#include "recordsql.h"

#include "programdir.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

PicListModel::PicListModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("pic_list"));
    setHeaderData(fieldIndex(QStringLiteral("name")), Qt::Horizontal, QStringLiteral("Name"));
    setHeaderData(fieldIndex(QStringLiteral("pic_data")), Qt::Horizontal, QStringLiteral("PicData"));
    setHeaderData(fieldIndex(QStringLiteral("note")), Qt::Horizontal, QStringLiteral("Note"));
    setHeaderData(fieldIndex(QStringLiteral("file_name")), Qt::Horizontal, QStringLiteral("FileName"));
}

PicListModel::PicListModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

PicListModel::~PicListModel() = default;

void PicListModel::load(int id)
{
    // The id is set before the query, so a missing row leaves the new id beside the old field
    // values. A save() after that takes the update path and reports the picture as deleted.
    this->id = id;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT `name`, `pic_data`, `note`, `file_name` FROM `pic_list` WHERE `id`=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;
    name = q.value(0).isNull() ? QString() : q.value(0).toString();
    pic_data = q.value(1).isNull() ? QByteArray() : q.value(1).toByteArray();
    note = q.value(2).isNull() ? QString() : q.value(2).toString();
    file_name = q.value(3).isNull() ? QString() : q.value(3).toString();
}

bool PicListModel::save()
{
    m_errorText.clear();
    // With the limit at 16777215 bytes, one byte more is refused here before any statement is
    // sent.
    if (pic_data.size() > maxPictureBytes) {
        m_errorText = tr("图片过大，不能超过 %1 字节").arg(maxPictureBytes);
        return false;
    }
    QSqlQuery q;
    // A null byte array is bound as a typed NULL. The order must follow the placeholders of both
    // statements, with id last because only the update has a WHERE.
    QVariantList values { name, pic_data.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(pic_data),
        note, file_name };
    if (id >= 0)
        values << id;
    if (!RecordSql::run(q,
            id < 0 ? QStringLiteral("INSERT INTO  `pic_list` (`name`, `pic_data`, `note`, `file_name`)  VALUES ( ? , ? "
                                    ", ? , ? ) ")
                   : QStringLiteral("UPDATE  `pic_list` SET `name` =?, `pic_data` =?, `note` =?, `file_name` =?  "
                                    "WHERE `id`=?"),
            values)) {
        m_errorText = RecordSql::failureText();
        return false;
    }
    if (id < 0) {
        // Taking over the new id makes the next save() of this object an update instead of a
        // second insert.
        id = q.lastInsertId().toInt();
        return true;
    }
    if (q.numRowsAffected() == 0) {
        // Changed nothing: either nothing differed, or another workstation deleted the picture meanwhile.
        QSqlQuery check;
        check.prepare(QStringLiteral("SELECT 1 FROM `pic_list` WHERE `id` = ?"));
        check.addBindValue(id);
        if (!check.exec() || !check.next()) {
            m_errorText = tr("保存失败，该图片已被删除");
            return false;
        }
    }
    return true;
}

bool PicListModel::remove()
{
    return remove(id);
}

bool PicListModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `pic_list`  WHERE `id`=?"), { id });
}

QList<int> PicListModel::getIds()
{
    QList<int> ids;
    QSqlQuery q;
    q.setForwardOnly(true);
    // No order is requested, so the ids come as the database delivers them. A failed query looks
    // the same as an empty table.
    if (!q.exec(QStringLiteral("SELECT id  FROM `pic_list` ")))
        return ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

QString PicListModel::cacheFile() const
{
    const QString dir = programDir() + QLatin1String("/design/pic_list");
    QDir().mkpath(dir);
    // Ids from 1 upwards give a path, for example 12 gives "/design/pic_list/12.png" below the
    // program folder.
    if (id <= 0)
        return QString();
    return dir + QStringLiteral("/%1.png").arg(id);
}
