#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlTableModel>
#include <QString>

// Table `pic_list`: the picture library of opening-way pictures. Built with a parent object it
// is the list model of the table; built with an id it is one picture in the public fields.
class PicListModel : public QSqlTableModel {
    Q_OBJECT
public:
    explicit PicListModel(QObject* parent);
    explicit PicListModel(int id = -1);
    ~PicListModel() override;

    void load(int id);
    // INSERT when id < 0 (id then takes the new row's id), else UPDATE. A failed insert leaves
    // the record new; a picture larger than the column holds is refused (see lastErrorText).
    bool save();
    QString lastErrorText() const { return m_errorText; }
    bool remove();
    static bool remove(int id);
    static QList<int> getIds();
    // The picture's working file (program folder + "/design/pic_list/<id>.png"), empty while
    // the picture is not stored; the folder is made when missing.
    QString cacheFile() const;

    // The largest picture the `pic_data` column stores.
    static constexpr int maxPictureBytes = 16 * 1024 * 1024 - 1;

    QString name;
    QByteArray pic_data;
    QString note;
    QString file_name;
    int id = -1;

private:
    QString m_errorText;
};
