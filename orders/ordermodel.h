#pragma once

#include "orderitemrow.h"
#include "record.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QStringList>

#include <memory>
#include <vector>

class ListPages;

// Table `order`: the list model of the order list, and one order as a record with its lines.
// The statics read or write single columns of an order by id.
class OrderModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    // Columns by position in the table (the list reads cells by position).
    enum Column {
        ColId = 0,
        ColCode = 1,
        ColCustomer = 2,
        ColContent = 3,
        ColMoneySum = 4,
        ColMoneyGet = 5,
        ColPayStatus = 6,
        ColProcessStatus = 7,
        ColDescription = 8,
        ColOrderDate = 9,
        ColDueDate = 10,
        ColPriority = 11,
        ColNote = 12,
        ColUser = 13,
        ColPrint = 14,
        ColMoneyCut = 15,
    };

    // The list model of every order, with its captions; it does not select.
    explicit OrderModel(QObject* parent);
    // The order of that id (-1: a new order without lines).
    explicit OrderModel(int id);
    ~OrderModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QString orderByClause() const override;
    bool select() override;
    // A list that is only read (the statistics) reads its rows a page at a time as the view scrolls.
    void setReadInPages(bool on) { inPages = on; }
    // Makes the text the filter of a list read in pages, its first page read on a thread of its own: the rows
    // shown stay until the new ones come, then the list shows those (rowsRead). A select or another filter
    // meanwhile drops them.
    void filterInBackground(const QString& filter);
    // Whether rows asked for by filterInBackground, or by a fetchMore, have not come yet.
    bool isReadingRows() const;
    // A list read in pages reads its later pages on the thread of filterInBackground as the view scrolls to
    // them: the rows come when they are read (rowsRead), and a filter or select meanwhile drops them. A
    // caller holding XSqlTabelModel::FetchNow gets them here and now.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    void setNew();
    void load(int id);
    // The orders of the ids with their lines, in id order, read with two statements; an id without a row
    // has none. Lines::Skip leaves every order's items empty (one statement): for a caller that reads the
    // lines its own way.
    enum class Lines { Read, Skip };
    static std::vector<std::unique_ptr<OrderModel>> loadMany(const QList<int>& ids, Lines lines = Lines::Read);
    void loadItems();
    void takeItem(int index);
    // INSERT of a new order, else UPDATE of the columns changed since the load. A code another
    // order already holds is refused (saveError() Duplicate, saveMessage() says so).
    bool save();
    // The reason of the last failed save, in a sentence for the user.
    QString saveMessage() const;

    // Copies the row to `order_delete` and deletes it, both or neither.
    static bool remove(int id);
    // Removes the lines with everything hanging on them, then the order, in one transaction (retried
    // when it met other users' locks). An order already gone changes nothing: saveError() RowMissing.
    bool removeWithItems();
    // Locks the stored order's row to the end of the open transaction (a temporary id locks nothing).
    // Every save that touches an order's lines takes it first, before the lines and the stock they
    // take, so that two workstations saving lines of one order wait for each other instead of
    // deadlocking. False when the order is gone, so that nothing is stored under it, or when the
    // statement failed (RecordSql::lastStatementFailed() tells which).
    static bool lock(int id);
    // What the user is told when the order another workstation removed is saved or removed again.
    static QString goneText();
    // Writes one column; the column name comes from code, never from input.
    static bool updateField(int id, const QString& column, const QVariant& value);
    static QString getCustomerById(int id);
    static QString getCodeById(int id);

    // The code proposed for the next order of that date. Serials are reserved per date in the
    // database, so two workstations asking at once get different codes; asking again on the same
    // connection before the code is stored gives the same code back. Empty when the database can't
    // be asked (a code not looked up might be in use).
    static QString newCode(const QDate& date, const QSqlDatabase& db = QSqlDatabase::database());
    static QStringList getAllCodes();
    static bool belongsTo(int id, const QString& user);

    // Payment progress: received as a share of total less discount, in whole percent as a
    // fraction; 0 when there is nothing to pay.
    static double payProgress(double moneyGet, double moneySum, double moneyCut);
    // Stores money_sum (lines plus additional costs), money_get (payments) and pay_status, in
    // one UPDATE of those columns only. The order's summary is not touched: it follows lines and
    // cutting lists, which the saves of those refresh (OrderSummary::refresh).
    static bool reCalculateMoney(int id);
    // Stores money_get (the payments) and the pay_status that follows from it and the stored money_sum and
    // money_cut, reading nothing but the order's payments: what a payment changes, so that a payment never
    // waits for a line of the order that another workstation holds. The order's row is held by the caller.
    static bool reCalculatePaid(int id);
    // Recomputes pay_status from the stored money (value <= 0), or stores the value given.
    static bool updatePayStatus(int id, double value = -1);
    // Stores the discount and the payment status that follows it, in one transaction; like a payment it reads
    // nothing of the order's lines.
    static bool setMoneyCut(int id, double money);
    double getPaidMoney() const;
    double getExtCostMoney() const;
    QStringList getExtCostReasons() const;
    double getMoneySumByCustomers(const QStringList& customers) const;
    static int getItemCount(int id);
    static double getQuantitySum(int id);
    static int getDoorCountSum(int id);

    static bool setCanProduce(int id, bool can);
    static bool isReleased(int id);
    static bool setProcessStatus(int id, double status);
    static bool setDescription(int id, const QString& text);
    // The release mark of an order released to production.
    static QString releaseMark();

    // HTML fragments for the print forms; every text from the database is escaped. Each row of a line carries
    // its line's id in the attribute lineAttribute, so that a print of some pages can tell the lines it carried.
    // The glass rows of the orders' lines (all lines when lineIds is empty), in the orders' order.
    static QString getOrderListHtml(const QList<int>& orderIds, const QList<int>& lineIds);
    static QString getDoorRowsHtml(const QList<int>& orderIds, const QList<int>& lineIds, bool byColor);
    QString getItemsHtml() const;
    // The pictures of the lines, g_order_confirm_pic_column a row, from each line's picture HTML; each row a
    // table of its own, which a printout keeps whole on one page.
    static QString picTableHtml(const QList<int>& lineIds, const QHash<int, QString>& pictures);
    // The rows of the lines (of lineIds; all when empty) on the confirmation form and the delivery note.
    QString getItemRowsHtml(const QList<int>& lineIds) const;
    QString getItemTableHtml(const QList<int>& lineIds) const;
    static constexpr const char* lineAttribute = "data-line";
    QString getExtCostTableHtml() const;

    QString code;
    QString customer;
    QString order_content;
    double money_sum = 0;
    double money_get = 0;
    double pay_status = 0;
    double process_status = 0;
    QString order_description;
    QDate order_date;
    QDate due_date;
    double priority = 0;
    QString note;
    QString user;
    QString print;
    double money_cut = 0;
    int id = -1;
    // The order's lines as of the last load.
    QList<OrderItemRow> items;
    QList<OrderItemRow> removedItems;

signals:
    // The rows of a filter set by filterInBackground, or of a page fetchMore asked for, are in the list.
    void rowsRead();

protected:
    QString recordTable() const override { return QStringLiteral("order"); }
    bool inPages = false;
    // The list's pages: its later pages, and a page it dropped, are read on the list's own thread.
    ListPages* pages = nullptr;
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};
