#pragma once

#include "record.h"

#include <QSqlTableModel>
#include <QString>

namespace workshop {

// The screen program's record access to the shared table `step_define`, with the column `due_day` that
// only the screen program uses: the days a step of that kind may take before it counts as overdue.
// Built with a parent it is the list model of the settings dialog, where only the due days can be
// edited (the step names belong to the main program); built with an id, one definition (-1: not stored).
class StepDefineModel : public QSqlTableModel, public Record {
public:
    explicit StepDefineModel(QObject* parent);
    explicit StepDefineModel(int id = -1);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A due day entered in the list is written through the one door of every change.
    bool updateRowInTable(int row, const QSqlRecord& values) override;

    void load(int id);
    // INSERT when not stored, else UPDATE of the fields changed since the load; false when the statement
    // fails or the row is gone.
    bool save();
    bool remove();
    static bool remove(int id);

    QString step_name;
    QString measure;
    QString unit;
    double price = 0;
    QString default_worker;
    // NULL reads as 0.
    int due_day = 0;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("step_define"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};

} // namespace workshop
