#pragma once

#include "record.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlTableModel>
#include <QString>

// Table `door_ext`: the extra door data of an order line, one row per door row: drop height, opening
// way, opening-way picture, number of door casings and colour. Reached through the door record.
class DoorExtModel : public QSqlTableModel, public Record {
public:
    explicit DoorExtModel(QObject* parent);
    explicit DoorExtModel(int id = -1);
    ~DoorExtModel() override;

    void load(int id);
    // INSERT when new, else UPDATE of the fields changed since the row was loaded (see Record); false
    // when the statement fails, the row is gone or another workstation changed the same field.
    bool save();
    bool remove();

    static bool remove(int id);
    // The first extra row of the door; -1 when there is none.
    static int getIdByDoorId(int doorId);
    // The first extra row of each of the doors, read with one statement; the caller owns them.
    static QHash<int, DoorExtModel*> loadByDoors(const QList<int>& doorIds);

    int door_id = -1;
    double drop_height = 0;
    QString open_way;
    QByteArray pic_data;
    int suit_count = 1;
    QString color;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("door_ext"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};
