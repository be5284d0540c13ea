#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `worker`: the workshop's workers. Elsewhere a worker is referred to by a copy of the name, never
// by the row id, so renaming or deleting a worker leaves those copies alone. The list model of the
// worker view and, built from an id, a single worker (id -1: not stored).
class WorkerModel : public QSqlTableModel {
public:
    explicit WorkerModel(QObject* parent);
    explicit WorkerModel(int id = -1);
    ~WorkerModel() override;

    void load(int id);
    // INSERT when new, else UPDATE; false when the statement fails or the row is gone.
    bool save();
    bool remove();
    void setNew();

    static bool remove(int id);
    static QStringList getNames();
    // Adds a worker of that name (trimmed) unless the register has one or the name is blank; false when
    // a statement fails.
    static bool registerName(const QString& name);

    QString name;
    QString phone;
    QString department;
    QString note;
    int id = -1;
};
