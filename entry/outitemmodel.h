#pragma once

#include "cutmeasure.h"
#include "record.h"

#include <QHash>
#include <QList>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

class MaterialStock;

// A cutting-list row as the print forms show it: the printed columns only, read for many lines with one
// plain query instead of a record (with its list model) per row.
struct OutItemText {
    QString name;
    QString size;
    double area = 0;
    int count = 0;
    double total = 0;
    QString note;
    QString color;
    QString spec;
    QString item_name;

    // See OutItemModel::getSizeText.
    QString sizeText() const;
};

// Table `out_item`: the cutting-list rows of an order line, one row per kind of piece the line's formula
// produces. The list model of the cutting-list tables (rows whose material is a stock item are tinted)
// and, built from an id, a single row (id -1: not stored) with its stock test.
class OutItemModel : public QSqlTableModel, public Record {
public:
    explicit OutItemModel(QObject* parent);
    explicit OutItemModel(int id = -1);
    ~OutItemModel() override;

    // Background: rgb(210, 230, 210) for rows whose colour, spec and item name name a stock item. The
    // answer per material is looked up once after every select, never per painted cell, and each row's
    // tint is worked out once until its row changes.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A size, 面积, count or 小计 typed into a row is read as the firm means it and brings the cells that follow
    // it along (see CutMeasure::follow, by how the row's stock item is counted), so the row listed, saved,
    // printed and taken from stock is one row.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QString orderByClause() const override;
    bool select() override;
    // Its later pages come as ListPages says.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    // Takes what stock read a moment ago says of these materials (colour, spec, item name as the rows
    // hold them; handles: each one's material in stock) for the next select, so that showing its rows
    // asks the server only about the others.
    void knowStockItems(const QList<QStringList>& materials, const MaterialStock& stock, const QList<int>& handles);
    // A list that is only read (the statistics) reads its rows a page at a time as the view scrolls.
    void setReadInPages(bool on) { inPages = on; }
    // See XSqlTabelModel::setPagesInKeyOrder.
    void setPagesInKeyOrder(bool on) { keyOrder = on; }
    // See XSqlTabelModel::selectInPages's keysFirst.
    void setPagesByKeysFirst(bool on) { keysFirst = on; }

    void load(int id);
    // INSERT when new, else UPDATE of the fields changed since the row was loaded (see Record); false
    // when the statement fails, the row is gone or another workstation changed the same field.
    bool save();
    // Releases the row's stock, then deletes the row.
    bool remove();
    // Gives back the stock that stock-out lines of this row took, whatever the automatic stock-out switch
    // says (it decides only whether saves take stock); false when a statement fails.
    bool releaseStock();
    // True when the row's material is missing or short in stock; message then says which.
    bool checkStock(QString& message) const;
    // The same test over stock read beforehand; handle: the row's material in it.
    bool checkStock(QString& message, const MaterialStock& stock, int handle) const;
    // The size as printed: blanks removed, then "*count" when the count is positive.
    QString getSizeText() const;
    // The printed columns of the row.
    OutItemText text() const;

    static bool remove(int id);
    // The caption of a column as the lists show it.
    static QString caption(const QString& column);
    static QList<int> getIdsByOrderItemId(int orderItemId);
    // The rows of an order line in id order, read with one statement; the caller owns them. *read (when
    // given) tells whether the statement ran.
    static QList<OutItemModel*> loadByOrderItem(int orderItemId, bool* read = nullptr);
    // The rows of each of the lines in id order, read with one statement; the caller owns them.
    static QHash<int, QList<OutItemModel*>> loadByOrderItems(const QList<int>& orderItemIds);
    // The printed columns of the rows of each of the lines in id order, read with one forward-only statement.
    static QHash<int, QList<OutItemText>> readTexts(const QList<int>& orderItemIds);
    // Stores new rows with one statement; their ids are not read back. False when it fails.
    static bool insertAll(const QList<const OutItemModel*>& rows);
    // Sets the notes of stored rows (row id -> note, an empty note stored as none) with one statement.
    static bool setNotes(const QHash<int, QString>& notes);
    // Removes every row of the line through the record's remove; stops at the first failure.
    static bool removeByOrderItem(int orderItemId);
    // Removes the rows of a line being made (a temporary owner id, below 0) with one statement: they took
    // no stock. False when it fails or the id is no temporary one.
    static bool removeRowsBeingMade(int tempId);
    static bool deleteTemporary();
    // Removes the rows an earlier version left under lines that are gone, with the stock their stock-out
    // lines took (what another line cut of it stays cut); rows being made under temporary ids stay.
    static bool deleteOrphans();
    static double sumTotal(const QStringList& orderItemIds);
    // The stock-out document holding lines of these rows, found through the lines' out_item_id; -1 for none.
    static int stockOutIdByLines(const QList<OutItemModel*>& rows);
    // The stock-out document found through the rows' stock_flag; -1 for none.
    static int stockOutIdByFlags(const QList<OutItemModel*>& rows);
    // The stock-out document that holds a stock-out line; -1 for none.
    static int stockOutIdOfLine(int stockOutItemId);

    int order_item_id = -1;
    QString name;
    QString size;
    double area = 0;
    int count = 0;
    double total = 0;
    QString note;
    QString color;
    QString spec;
    QString item_name;
    int stock_flag = -1;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("out_item"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
    QString columnCaption(const QString& column) const override;

private:
    // Looks up the materials of every loaded row not looked up yet, with one statement.
    void lookUpStockItems() const;
    // The same for a list read in pages, read aside on the list's own thread: the rows are repainted with
    // their tint when the answer comes. False when the list reads no pages (its rows are edited and need the
    // answer now).
    bool lookUpStockItemsAside() const;
    // Whether the row is tinted, worked out on first need.
    bool rowTinted(int row) const;
    void watchRows();

    // How the stock item of the row's material is counted, per material; Unknown: not in stock.
    CutMeasure::Kind stockKindOf(int row) const;

    mutable QHash<QString, CutMeasure::Kind> stockKinds;
    // A look-up read aside has not come yet.
    mutable bool lookingUpAside = false;
    // Counts the selects: a look-up asked before the last one is of rows that are gone.
    int selects = 0;
    // Per row: -1 not worked out yet, else whether it is tinted. Emptied when rows come, go or move; a
    // changed row is worked out again.
    mutable QList<qint8> tints;
    QHash<QString, CutMeasure::Kind> stockItemsAhead;
    // What one piece of a row (by id) took before its count was typed to 0, so that a count typed up again
    // takes as much.
    QHash<int, double> perPieceBefore;
    // While a typed cell sets the cells that follow it.
    bool following = false;
    bool inPages = false;
    bool keyOrder = false;
    bool keysFirst = false;
};
