/*
 * Keeps whole fax files in `fax_share` and copies a stored one into the local fax folder. The
 * table model of the base class is set up only by the constructor that takes a parent; the other
 * two read one row into the public fields through plain SQL. load() and save() work on those
 * fields, with id choosing the row. The static functions use none of them.
 */
#include "faxsharemodel.h"

#include "faxfile.h"
#include "filelimit.h"
#include "recordsql.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

FaxShareModel::FaxShareModel(QObject* parent)
    : QSqlTableModel(parent)
{
    setTable(QStringLiteral("fax_share"));
    setHeaderData(record().indexOf(QStringLiteral("file_name")), Qt::Horizontal, QStringLiteral("FileName"));
    setHeaderData(record().indexOf(QStringLiteral("file_data")), Qt::Horizontal, QStringLiteral("FileData"));
}

FaxShareModel::FaxShareModel(int rowId)
    : QSqlTableModel(nullptr)
{
    if (rowId >= 0)
        load(rowId);
}

// Fills id and file_data but not file_name, so the name has to be set before save(). Without a
// matching row id stays -1.
FaxShareModel::FaxShareModel(const QString& fileName)
    : QSqlTableModel(nullptr)
{
    QVariantList row;
    if (RecordSql::loadRow(
            QStringLiteral(
                "SELECT `id`, `file_data` FROM `fax_share` WHERE `file_name` = ? ORDER BY `id` DESC LIMIT 1"),
            { fileName }, &row)) {
        id = row.at(0).toInt();
        file_data = row.at(1).toByteArray();
    }
}

// id is set before the query, so it names the requested row even when false is returned.
bool FaxShareModel::load(int rowId)
{
    id = rowId;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `file_name`, `file_data` FROM `fax_share` WHERE `id` = ?"), { rowId }, &row))
        return false;
    file_name = row.at(0).toString();
    file_data = row.at(1).toByteArray();
    return true;
}

bool FaxShareModel::save()
{
    // A file a backup could not bring back is not stored.
    if (!FileLimit::fits(file_data.size(), nullptr))
        return false;
    // The write works on a copy, so a failed one leaves id as it was.
    int rowId = id;
    const RecordSql::Result result = RecordSql::write(QStringLiteral("fax_share"),
        QStringLiteral("INSERT INTO `fax_share` (`file_name`, `file_data`) VALUES (?, ?)"),
        QStringLiteral("UPDATE `fax_share` SET `file_name` = ?, `file_data` = ? WHERE `id` = %1"), &rowId,
        { file_name, file_data });
    if (result == RecordSql::Done)
        id = rowId;
    return result == RecordSql::Done;
}

bool FaxShareModel::remove()
{
    return remove(id);
}

bool FaxShareModel::remove(int rowId)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `fax_share` WHERE `id` = ?"), { rowId });
}

bool FaxShareModel::fetch(const QString& fileName, QByteArray* data, const QString& connection)
{
    QSqlQuery query(connection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(connection));
    query.prepare(
        QStringLiteral("SELECT `file_data` FROM `fax_share` WHERE `file_name` = ? ORDER BY `id` DESC LIMIT 1"));
    query.addBindValue(fileName);
    if (!query.exec() || !query.next())
        return false;
    *data = query.value(0).toByteArray();
    return true;
}

bool FaxShareModel::fetchToFaxFolder(const QString& fileName)
{
    const QString path = faxFilePath(fileName);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    // A row without bytes counts as no copy, so no empty file is made.
    QByteArray data;
    if (!fetch(fileName, &data) || data.isEmpty())
        return false;
    // Written under a name of its own and then renamed, which never replaces a file that appeared meanwhile.
    const QString partial = newFaxTiffPath();
    if (partial.isEmpty())
        return false;
    QFile out(partial);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
    out.close();
    // When the rename fails because the file has appeared meanwhile, that file serves and the
    // result is still true. The partial file is removed in either case.
    if (!written || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return QFileInfo::exists(path);
    }
    return true;
}
