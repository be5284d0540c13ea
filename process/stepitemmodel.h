#pragma once

#include "stepsource.h"

#include <QDateTime>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `step_item`: one production step of one order line, with copies of the line's texts so that
// workshop lists need no joins. The list model of the step views (coloured by progress) and, built from
// an id, a single step (id -1: not stored).
class StepItemModel : public QSqlTableModel {
public:
    explicit StepItemModel(QObject* parent);
    explicit StepItemModel(int id = -1);
    // The step of that name of that order line; stays new when there is none.
    StepItemModel(int orderItemId, const QString& name);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString orderByClause() const override;
    // The list reads its rows a page at a time as the view scrolls; nothing is edited through it.
    bool select() override;
    // Whether the filter picks a part of the table (a range of days) rather than nearly all of it. Then the
    // rows are found through the filter's index and put in id order afterwards; otherwise the server walks
    // the table in id order until enough rows match, which for the latest weeks reads nearly all of it.
    void setNarrowFilter(bool narrow);

    void load(int id);
    // A step entered by hand for that order line: the line's order code, customer, name, style code,
    // size and colour, as created steps have them. False when the line is not stored.
    bool takeOrderItemTexts(int orderItemId);
    // Writes every column (an unset time as NULL); false when the statement fails or the row is gone.
    bool save();
    bool remove();
    void setAssigned(bool assigned);
    bool isAssigned() const;
    bool isSingleGlassArea() const;

    static bool remove(int id);
    // Deletes the steps together; when one of them is gone already, none is deleted.
    static bool remove(const QList<int>& ids);
    static bool setStartTime(int id, const QDateTime& time);
    // The step's worker and the worker of its work log rows; false when the step is gone.
    static bool setWorker(int id, const QString& worker);
    static QList<int> getIdsByOrderItemId(int orderItemId);
    static QStringList getNamesByOrderItemId(int orderItemId);
    static bool hasStepNamed(int orderItemId, const QString& name);
    static bool hasSteps(int orderItemId);
    static bool isFinished(int id);
    static bool removeByOrderItemId(int orderItemId);
    // Finishes or un-finishes a step as one change: its end time (now, or NULL), its finish flag (1 or -1),
    // the finish date of its work log rows (today, or NULL) and the progress of its order. Nothing of it
    // stays when a part fails.
    static bool setFinished(int id, bool finished);
    // The sums of quantity and money over the steps meeting the condition (a list filter made in code).
    static bool getSums(const QString& filter, double* quantity, double* money);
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
    // log row follows it.
    static bool createSteps(const StepSource& item, QStringList names);
    // Copies the order's code and customer into every step of its lines.
    static bool updateOrderInfo(int orderId);
    // The progress of the line's order: the truncated percentage of its finished steps times 0.01. An
    // order without steps keeps its value.
    static bool updateOrderProcessStatus(int orderItemId);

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

private:
    bool narrowFilter = false;
    void fill(const QVariantList& row, int from);
    // The stored columns in the order of the statements' column list.
    QVariantList columnValues() const;
};
