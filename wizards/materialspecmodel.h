#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `material_spec`: the profile specs that the spec picker offers, with an optional manufacturer.
// The list model of its views, and a single row as a record (id -1: not stored).
class MaterialSpecModel : public QSqlTableModel {
    Q_OBJECT
public:
    explicit MaterialSpecModel(QObject* parent);
    explicit MaterialSpecModel(int id = -1);

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    // Every spec, in the order the server returns them; duplicates and empty specs stay.
    static QStringList specList();

    QString spec;
    QString manufacturer;
    int id = -1;
};
