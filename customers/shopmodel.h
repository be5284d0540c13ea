#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `shop`: the shops customers are served by.
// Both the list model of its view and a single row as a record (id -1: not stored).
class ShopModel : public QSqlTableModel {
public:
    explicit ShopModel(QObject* parent);
    explicit ShopModel(int id);
    ~ShopModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    void setNew();
    static QStringList getNames();

    QString name;
    QString address;
    QString note;
    int id = -1;
};
