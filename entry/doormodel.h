#pragma once

#include "record.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlTableModel>
#include <QString>

class DoorExtModel;

// Table `door`: the sizes of an order line (at most one row per line): the entered size in millimetres,
// whether it is the door or the door opening, the leaves, transom and lower light, and the finished
// product's name, size text and design. Owns the line's extra door data (DoorExtModel), made on first use.
class DoorModel : public QSqlTableModel, public Record {
public:
    explicit DoorModel(QObject* parent);
    explicit DoorModel(int id = -1);
    ~DoorModel() override;

    void load(int id);
    // Stores the door and then its extra data (its door_id set first); true when both were stored. A
    // stored door writes only the fields changed since it was loaded (see Record).
    bool save();
    bool remove();

    static bool remove(int id);
    static int getIdByOrderItemId(int orderItemId);
    // The first door of each of the lines with its extra data, read with two statements; the caller
    // owns them. A line without a door has no entry.
    static QHash<int, DoorModel*> loadByOrderItems(const QList<int>& orderItemIds);
    // The leaves of the line's door; -1 when the line has none.
    static int getCountByOrderItemId(int orderItemId);

    void setTypeDoor() { type = 1; }
    void setTypeDoorHole() { type = 2; }

    DoorExtModel* doorExt();
    void loadExt();
    bool saveExt();
    QString getColor();
    void setColor(const QString& color);
    int getSuitCount();
    void setSuitCount(int count);
    int getDropHeight();
    void setDropHeight(int height);
    QByteArray getPicData();
    void setPicData(const QByteArray& data);

    QString getDesignPicPath() const;
    QByteArray getDesignPicture() const;

    // Entered area in square metres: width x height, times the leaves for a door (type 1), at the area
    // precision.
    double getArea() const;
    // Finished area from product_size (height*width*leaves), at the area precision, at least the
    // minimum area.
    double getProductArea() const;
    // Finished perimeter in metres: (height + width) x 2 x leaves, at the length precision.
    double getProductPerimeter() const;
    // "heightxwidth(leaves)", or "heightxwidth(leaves*suits)" when the suits are not 1.
    QString getSizeText();
    // The opening-way picture file of the stored extra data, written from the stored bytes when missing;
    // empty when the extra data is not stored.
    QString getOpenWayPicPath();
    // The design and opening-way images of print pages in the "design" folder. The opening-way file is
    // brought up to the stored bytes first; without stored extra data there is no opening-way image.
    QString getPicHtml();

    // The same values under the names the pricing, the order line and the order fragments use.
    QString color() { return getColor(); }
    // The door's colour, which the order fragments show as the way the product is made up.
    QString getOpenWay() { return getColor(); }
    int suitCount() { return getSuitCount(); }
    int dropHeight() { return getDropHeight(); }
    QByteArray picData() { return getPicData(); }
    double holeArea() const { return getArea(); }
    double productArea() const { return getProductArea(); }
    double perimeter() const { return getProductPerimeter(); }
    QString sizeText() { return getSizeText(); }
    QString openWayPicPath() { return getOpenWayPicPath(); }

    int order_item_id = -1;
    int width = -1;
    int height = -1;
    int count = -1;
    int type = -1;
    int pure = -1;
    int up_window = -1;
    int down_window = -1;
    int door_height = -1;
    QString product_name;
    int design_id = -1;
    QString product_size;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("door"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
    QString columnCaption(const QString& column) const override;

private:
    DoorExtModel* ext = nullptr;
};
