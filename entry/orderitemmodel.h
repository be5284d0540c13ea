#pragma once

#include "cutitem.h"
#include "doormodel.h"
#include "record.h"
#include "stepsource.h"
#include "xsqltabelmodel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class OutItemModel;
struct OutItemText;

// Table `order_item`: the lines of an order, each a product built from a design. The list model of the
// line tables (coloured by the line's latest print) and, built from an id, a single line (id -1 or a
// negative temporary id: not stored) that owns its door, its cutting-list rows and its step names.
// The texts of a line that print-outs and production steps ask of it are answered here: the HTML by
// CuttingListHtml, the labels by OutItemLabelModel, the print count by LinePrintCount.
class OrderItemModel : public XSqlTabelModel, public Record {
public:
    explicit OrderItemModel(QObject* parent);
    explicit OrderItemModel(int id = -1);
    ~OrderItemModel() override;

    // Background: the colour stored for the row's latest print name, white when none. Looked up once
    // per print name after every select.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool select() override;

    // Reads the row (fields keep their values when there is none), then its door data when it has any, its
    // rows and step names. Writes nothing.
    void load(int id);
    // The lines of the ids, or of the orders, each with its door data and rows as load() reads them, in id
    // order: four statements for them all instead of several a line. Step names are not read (workSteps
    // stays empty): the lines are read to be shown and printed. With Rows::OnDemand the rows are not read: a
    // line reads its own when asked for them (a form that prints them reads them as OutItemModel::readTexts).
    using List = std::vector<std::unique_ptr<OrderItemModel>>;
    enum class Rows { WithLines, OnDemand };
    static List loadByIds(const QList<int>& ids);
    static List loadByOrders(const QList<int>& orderIds, Rows rows = Rows::WithLines);
    // Stores the line and its door (with the copy mark also its rows, as new rows) in one transaction.
    // A stored line writes only the fields changed since it was loaded, and a field another workstation
    // changed meanwhile is refused (saveError() Conflict, RowMissing when the line was deleted). A failed
    // save leaves the records as they were; false when any part failed.
    bool save();
    // The door data to fill in, made empty when the line has none yet; save() stores it. A line loaded
    // without door data has none until this is asked for.
    DoorModel* door();
    // The cutting-list rows; read from the database when the list is empty.
    QList<OutItemModel*> outItems();
    // Deletes the held rows and the line's stored rows.
    bool clearOutItems();
    // Stores the row under this line and takes it over; false when it could not be stored.
    bool addOutItem(OutItemModel* row);
    // Adds the non-empty names, then drops repeats (first stays); returns how many were dropped.
    int addWorkSteps(const QStringList& names);
    void setMoney(double money);
    // Deletes the line with its steps, stock-out document, cutting-list rows, door data and piece labels,
    // all or nothing.
    bool removeWithChildren();

    int getDoorCount();
    QString getProductSize();
    QByteArray getPicData();
    QByteArray getDesignPicture();
    QString getDesignPicPath();
    QString openWayPicPath();
    QString getPicHtml();

    // What the production steps of this line are counted from.
    StepSource stepSource();
    // The same with the cutting-list rows as stored under the line now, read with one statement; the
    // rows this record holds stay as they are.
    StepSource storedStepSource();
    // The same into *steps, and the stock fields of those rows into *rows (for the stock-out in the same
    // transaction, which then need not read them again); false when the rows could not be read.
    bool storedStepSource(StepSource* steps, QList<CutItem>* rows);

    static bool remove(int id);
    // Deletes every line of the order as removeWithChildren does, all or nothing; the order row stays.
    // False (nothing changed) when the order is gone.
    static bool removeByOrderId(int orderId);
    static bool deleteTemporary();
    // Removes the lines an earlier version left under orders that are gone, each as removeWithChildren
    // does: with its steps, cutting list and door data, its stock given back.
    static bool deleteOrphans();
    static QList<int> getIdsByOrderId(int orderId);
    // Lines (with door data) of the orders, ordered by door colour or by id.
    static QList<int> getIdsByOrders(const QList<int>& orderIds, bool byColor);
    static double getQuantitySum(int orderId);
    static double getMoneySum(int orderId);
    // The money of the lines of several orders (getMoneySum of each), rounded at the money precision; 0 for no
    // orders.
    static double getMoneySumByOrders(const QStringList& orderIds);
    static int getDoorCountSum(int orderId);
    static int getOrderIdByItemId(int itemId);
    static QString getCustomerByItemId(int itemId);
    static QString getOrderCodeByItemId(int itemId);
    // Every price the lines carry, lowest first, as money text; prices that show alike are listed once.
    static QStringList getPriceList();

    // HTML for print templates.
    QString getOutItemTableHtml();
    QString getOutItemTableHtml2();
    QString getOutItemRowsHtml();
    QString getOutItemRowsExtHtml();
    void appendHtmlTables(QString& full, QString& twoColumn, QString& firstPart);
    QString getDoorCellsHtml();
    void getGlassLists(QStringList& names, QStringList& sizes, QStringList& totals, QStringList& colorsAndNotes);
    // The print forms' name for getGlassLists.
    void getGlassText(QStringList& names, QStringList& sizes, QStringList& subtotals, QStringList& notes);

    // Texts and labels.
    QString getPlainDescription() const;
    QString getDescriptionHtml() const;
    QString joinText() const;
    static int getCountInParens(const QString& text);
    static void getItemLabels(QString& nameLabel, QString& codeLabel, QString* quantityLabel = nullptr);
    static QString getOrderHeaderHtml(int itemId);
    QList<OutItemModel*> getNonGlassOutItems() const;
    double getBoardTotal();
    void getGlassTotals(double& total, int& count);
    QString getGlassNotes();
    QString getGlassSizes();
    QString getBoardNotes();
    QString getBoardSizes();
    QString getGlassSizesHtml(QString* breaks = nullptr);
    // The print forms' name for getGlassSizesHtml.
    QString getOutItemSizesHtml(QString* second = nullptr);
    void ensureTableAttributes();
    // Writes a label row for every piece of the item's cutting-list rows that have an area; a row whose
    // count is above OutItemLabelModel::kMaxCopies gets none, and refused says which.
    static bool createOutItemLabels(int itemId, QStringList* refused = nullptr);
    static bool deleteOutItemLabels(int itemId);
    // Counts a print-out on each stored line: the count grows while the print name repeats and starts at 1
    // under a new name. The rework mark is left alone.
    static bool recordPrint(const QList<int>& itemIds, const QString& printName);
    // The same count, as the report window's road (resaveItems) and the print console's
    // (recordPrintName) call it.
    static bool resaveItems(const QList<int>& itemIds, const QString& printName);
    static bool recordPrintName(const QList<int>& itemIds, const QString& printName);

    // Lists of the rows by kind, as production steps use them: glass rows' notes and "size*count", board
    // rows' likewise, one line each; sums of total (and count) of those rows.
    QString getOutItemList();
    QString getOutItemList2();
    QString getOutItemSizeList();
    QString getOutItemSizeList2();
    double getOutItemTotal();
    void getOutItemTotalFor(double& area, int& count);

    int order_id = -1;
    QString name;
    QString code;
    QString spec;
    QString description;
    double quantity = 0;
    QString unit;
    double price = 0;
    double money = 0;
    double cost = 0;
    // rework mark only: 1 when the line is rework
    int back = 0;
    QString back_reason;
    QString order_code;
    QString customer;
    QString color;
    QString last_print_type;
    // consecutive print-outs under last_print_type
    int print_count = 0;
    int id = -1;

    // names of the line's production steps, existing and asked for by the formula
    QStringList workSteps;
    // the next save stores door data and rows as new rows (a copied line)
    bool copyMark = false;
    bool moneyFixed = false;
    double fixedMoney = 0;
    // attributes of the table element of the HTML tables
    QString tableAttributes;

protected:
    QString recordTable() const override { return QStringLiteral("order_item"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
    QString columnCaption(const QString& column) const override;

private:
    // What f reads of the door data, or of empty door data when the line has none, making none.
    template <typename F> auto readDoor(F f)
    {
        if (m_door)
            return f(*m_door);
        DoorModel none(-1);
        return f(none);
    }
    static List loadWhere(const QString& column, const QList<int>& ids, Rows rows);
    QList<OutItemText> outItemTexts();
    void loadOutItems();
    void deleteOutItems();
    QList<OutItemModel*> rowsNamed(const QString& keyword);

    DoorModel* m_door = nullptr;
    QList<OutItemModel*> m_outItems;
    // The rows were read with the line (a line read in a batch that has none needs no second look).
    bool m_rowsRead = false;
    mutable QHash<QString, QVariant> printColors;
};
