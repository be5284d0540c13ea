#pragma once

#include <QMap>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `step_define`: the catalogue of production steps, each with the measure by which its quantity is
// counted, its unit, piece rate and proposed worker. The list model of the definition views and, built
// from an id or a name, a single definition (id -1: not stored).
class StepDefineModel : public QSqlTableModel {
public:
    explicit StepDefineModel(QObject* parent);
    explicit StepDefineModel(int id = -1);
    // The definition of that name; with none the record keeps the name and stays new.
    explicit StepDefineModel(const QString& stepName);

    void load(int id);
    // INSERT when new, else UPDATE; false when the statement fails or the row is gone.
    bool save();
    // Saves unless another definition has the name (taken inside the save's transaction, so two
    // workstations can't both add it); *duplicate tells that case from a failed statement. A default
    // worker the definition did not name before is added to the worker register when it lacks him.
    bool saveUniqueName(bool* duplicate);
    bool remove();

    static bool remove(int id);
    // The eight measure texts, in their fixed order.
    static QStringList getMeasures();
    static QStringList getNames();
    static QList<int> getIds();
    // Step name -> default worker; of two definitions with one name the later row wins.
    static QMap<QString, QString> getDefaultWorkers();
    static bool hasName(const QString& name);

    QString step_name;
    QString measure;
    QString unit;
    double price = 0;
    QString default_worker;
    int id = -1;
};
