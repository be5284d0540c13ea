#pragma once

#include <QSqlTableModel>
#include <QString>

// Table `glass`: the glass kinds that the glass picker offers.
// The list model of its views, and a single row as a record (id -1: not stored).
class GlassModel : public QSqlTableModel {
    Q_OBJECT
public:
    explicit GlassModel(QObject* parent);
    explicit GlassModel(int id = -1);

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();

    QString name;
    int id = -1;
};
