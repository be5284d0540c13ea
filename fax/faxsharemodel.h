#pragma once

#include <QByteArray>
#include <QSqlTableModel>
#include <QString>

// Table `fax_share`: every fax file kept whole, keyed by the base name its `message` row carries, so that each
// workstation can show every fax. Built with a parent: the list model; with an id or a file name: one row as a
// record.
class FaxShareModel : public QSqlTableModel {
public:
    explicit FaxShareModel(QObject* parent);
    explicit FaxShareModel(int id);
    // The row of that file name (the newest when there are several); not stored when there is none.
    explicit FaxShareModel(const QString& fileName);

    bool load(int id);
    // INSERT when id < 0 (id then takes the new row's), else UPDATE of row id; false when it failed.
    bool save();
    bool remove();
    static bool remove(int id);
    void setNew() { id = -1; }

    // The bytes stored under a base name, read on the given connection (empty name: the default one).
    static bool fetch(const QString& fileName, QByteArray* data, const QString& connection = QString());
    // Writes the shared copy of a base name missing in the fax folder there, as a new file; true when the local
    // file exists afterwards. Nothing is written for a name that is no base name or has no bytes.
    static bool fetchToFaxFolder(const QString& fileName);

    QString file_name;
    QByteArray file_data;
    int id = -1;
};
