#pragma once

#include "record.h"
#include "stepsource.h"

#include <QDateTime>
#include <QHash>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

class ListPages;

// Table `step_item`: one production step of one order line, with copies of the line's texts so that
// workshop lists need no joins. The list model of the step views (coloured by progress) and, built from
// an id, a single step (id -1: not stored).
//
// Everything that moves an order's progress locks the order row first and then its steps: two
// workstations working on steps of one order queue at the order instead of deadlocking over its steps.
class StepItemModel : public QSqlTableModel, public Record {
public:
    explicit StepItemModel(QObject* parent);
    explicit StepItemModel(int id = -1);
    // The step of that name of that order line; stays new when there is none.
    StepItemModel(int orderItemId, const QString& name);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A typed cell stays in the model until the list stores it on the grid road (GridEdits).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QString orderByClause() const override;
    // The list reads its rows a page at a time as the view scrolls; the cells typed since the last read are
    // dropped, written or not.
    bool select() override;
    // Its later pages come as ListPages says.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    // Whether the filter picks a part of the table (a range of days) rather than nearly all of it. Then the
    // rows are found through the filter's index and put in id order afterwards; otherwise the server walks
    // the table in id order until enough rows match, which for the latest weeks reads nearly all of it.
    void setNarrowFilter(bool narrow);

    void load(int id);
    // A step entered by hand for that order line: the line's order code, customer, name, style code,
    // size and colour, as created steps have them. False when the line is not stored.
    bool takeOrderItemTexts(int orderItemId);
    // Inserts a new step; a stored one writes only the fields changed since it was loaded and refuses a
    // field another user changed meanwhile (saveError() says why a save failed). An unset time is NULL.
    bool save();
    // Locks the order of the step's line, as every change of the order's progress does first; false
    // (with the save error set) when the step is gone or the lock was given up.
    bool lockItsOrder();
    // The step form's save: the step, with its order held first, and when the form finished it, the
    // finish with its order's progress, in one transaction. A new step brings the progress up to date too.
    bool saveFromForm(bool finishing);
    bool remove();
    void setAssigned(bool assigned);
    bool isAssigned() const;
    bool isSingleGlassArea() const;

    static bool remove(int id);
    // Deletes the steps together and brings their orders' progress up to date; when one of them is gone
    // already, none is deleted.
    static bool remove(const QList<int>& ids);
    static bool setStartTime(int id, const QDateTime& time);
    // The step's worker and the worker of its work log rows; false when the step is gone.
    static bool setWorker(int id, const QString& worker);
    static QList<int> getIdsByOrderItemId(int orderItemId);
    static QStringList getNamesByOrderItemId(int orderItemId);
    // Look-ups the step records offer beside the name list, though no window asks them yet.
    static bool hasStepNamed(int orderItemId, const QString& name);
    static bool hasSteps(int orderItemId);
    static bool isFinished(int id);
    static bool removeByOrderItemId(int orderItemId);
    // Finishes or un-finishes a step as one change: its end time (at, by default now; or NULL), its finish
    // flag (1 or -1), the finish date of its work log rows (that day, or NULL) and the progress of its
    // order. Nothing of it stays when a part fails; a deadlock is run again.
    static bool setFinished(int id, bool finished, const QDateTime& at = QDateTime());
    // The same inside a caller's transaction that has locked the step's order already.
    static bool applyFinish(int id, bool finished, const QDateTime& at);
    // The sums of quantity and money over the steps meeting the condition (a list filter made in code).
    static bool getSums(const QString& filter, double* quantity, double* money);
    // The statement of those sums: the quantity, then the money.
    static QString sumsStatement(const QString& filter);
    // The statement of the first and last start times (byStart) or end times of every step, one row.
    static QString timeRangeStatement(bool byStart);
    static void getStartTimeRange(QDateTime& first, QDateTime& last);
    static void getEndTimeRange(QDateTime& first, QDateTime& last);

    // The condition listing the steps registered on that day: from its midnight up to, not including,
    // the next.
    static QString startDayFilter(const QDate& day);
    // The blank planning table of the orders' lines: one column group (date, quantity, signature) per
    // defined step, every text escaped for HTML.
    static QString getStepTableHtml(const QList<int>& orderIds);

    // Creates or updates one step of the line per name (every defined step when names is empty), with
    // quantity, price and money by the definition's measure. A new step gets the definition's worker and
    // the current time; an existing one keeps its worker, times, status and finish flag, and its work
    // log row follows it. New steps bring the order's progress up to date.
    static bool createSteps(const StepSource& item, QStringList names);
    // Copies the order's code and customer into every step of its lines.
    static bool updateOrderInfo(int orderId);
    // The progress of the line's order: the truncated percentage of its finished steps times 0.01. An
    // order without steps keeps its value.
    static bool updateOrderProcessStatus(int orderItemId);
    // The same for the order itself, after one of its lines went with its steps.
    static bool updateProgressOfOrder(int orderId);

    int order_item_id = -1;
    QString name;
    QString worker;
    QDateTime start_time;
    QDateTime end_time;
    double quantity = 0;
    QString unit;
    double price = 0;
    double money = 0;
    QString measure;
    QString order_code;
    QString customer;
    QString item_name;
    QString item_code;
    QString size;
    QString color;
    QString note;
    QString status;
    int finish_flag = -1;
    int id = -1;

protected:
    QString selectStatement() const override;
    QString recordTable() const override;
    QString columnCaption(const QString& column) const override;
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }

private:
    bool narrowFilter = false;
    // Cells were typed since the last read: the table model holds them (and, once stored or reverted, the values
    // they replaced) over whatever row has their number, until its own select clears them.
    bool typed = false;
    // That select runs, over no rows.
    bool droppingTyped = false;
    // The list's pages (the list model only): a search of every step reads its first page and its sums on a
    // thread of their own.
    ListPages* pages = nullptr;
    // The stored columns in the order of the statements' column list.
    QVariantList columnValues() const;
};
