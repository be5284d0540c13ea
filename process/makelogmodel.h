#pragma once

#include <QDate>
#include <QSqlTableModel>
#include <QString>

class StepItemModel;

// Table `make_log`: the work log, one row per assigned step, with copies of the step's order data and
// amounts, the day of assignment, the day of finishing and a priority ordering the work of one day. The
// list model of the work log view and, built from an id, a single row (id -1: not stored).
class MakeLogModel : public QSqlTableModel {
public:
    explicit MakeLogModel(QObject* parent);
    explicit MakeLogModel(int id = -1);
    ~MakeLogModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString orderByClause() const override;
    // The list reads its rows a page at a time; cells are written through writeCell, not the model.
    bool select() override;
    // Its later pages come as ListPages says.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    void load(int id);
    // Loads the log row of the step; true when there is one.
    bool loadByStepItemId(int stepItemId);
    // INSERT when new (a new row without a positive priority takes its id as priority), else UPDATE.
    bool save();
    void initPriority();
    bool remove();
    void setNew();

    static bool remove(int id);
    // One column (a name of the table, never typed text) of one row; false when the row is gone.
    static bool writeCell(int id, const QString& column, const QVariant& value);
    // Deletes the rows together; when one of them is gone already, none is deleted.
    static bool remove(const QList<int>& ids);
    // The two rows exchange their stored priorities; false (nothing changed) when one is gone.
    static bool swapPriorities(int id, int otherId);
    // The finish date of one row (today, or none), as a blank row is finished; false when the row is gone.
    static bool setRowFinishDate(int id, bool finished);
    static bool setWorker(const QString& worker, int stepItemId);
    // That day, or NULL (an invalid day: un-finished), on every log row of the step.
    static bool setFinishDate(int stepItemId, const QDate& day);
    // Brings the step's log row, when it has one, in line with the saved step; days and priority stay.
    static bool syncFromStepItem(const StepItemModel& stepItem);

    QString step;
    QString worker;
    QString order_code;
    QString customer;
    QString product;
    QString product_code;
    QString color;
    QString size;
    double price = 0;
    double quantity = 0;
    double money = 0;
    QDate assign_date;
    QDate finish_date;
    QString note;
    QString fullname;
    double priority = 0;
    int step_item_id = 0;
    int id = -1;

private:
    void fill(const QVariantList& row);
    static bool swapOnce(int id, int otherId);
};
