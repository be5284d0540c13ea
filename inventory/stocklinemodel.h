#pragma once

#include "record.h"

#include <QDate>
#include <QList>
#include <QSqlTableModel>
#include <QString>
#include <QVariantList>

#include <functional>

class TransactionGuard;

// What a line of a stock document (stock-in or stock-out) has whichever way it moves stock: the
// list model of a document's lines, the record of one line (id -1: not stored) with the fields
// both tables share, and the searches over lines. The document kinds add their own columns and
// what saving and removing a line moves.
class StockLineModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    // A document kind's tables: its lines' table, the column naming the document, and the
    // documents' table with its date column.
    struct Tables {
        QString lines;
        QString documentColumn;
        QString documents;
        QString dateColumn;
    };

    ~StockLineModel() override;

    void load(int id);
    // The row only, no stock change.
    bool saveRecord();
    bool removeRecord();
    // The item's stock found by name, spec and colour, less or more the line's quantity.
    void takeOutByName();
    void putInByName();
    // Lines whose name, spec or colour contains the keyword, on documents dated from first to last; a list read
    // in pages reads them on its own thread.
    void search(const QString& keyword, const QDate& first, const QDate& last);
    // A list that is only read (the statistics' lines of a document or of a search over months) reads its rows
    // through its list pages (ListPages): a filter's first page, and the later pages, on the list's own thread.
    void setReadInPages(bool on) { inPages = on; }
    bool select() override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    // After a failed save: what failed in a sentence for the user; the stock item the line takes from
    // or puts into was deleted meanwhile, or the leftover piece it takes is gone, is said as such.
    QString failureText() const;
    // Quantity of the item on the kind's lines meeting `condition` (from code, may be empty), on
    // documents dated from `from` up to, not including, `until`, with ids after afterLine up to and
    // including upToLine; a null date bounds nothing.
    static double quantitySum(const Tables& tables, const QString& condition, int inventoryId, const QDate& from,
        const QDate& until, int afterLine, int upToLine);

    int inventory_id = -1;
    QString name;
    QString spec;
    QString color;
    double length = 0;
    double quantity = 0;
    QString unit;
    double price = 0;
    double money = 0;
    QString note;
    int id = -1;

protected:
    // The list model, with the captions of the columns both kinds show and the kind's own.
    StockLineModel(const Tables& tables, const QList<QPair<const char*, QString>>& ownCaptions, QObject* parent);
    // The record of one line, not loaded: a kind loads it once its own columns are described.
    explicit StockLineModel(const Tables& tables);

    // The lines of one document, shown (on the list's own thread when read in pages) and by id.
    void filterByDocument(int documentId);
    static QList<int> idsByDocument(const Tables& tables, int documentId);
    static bool removeLine(const Tables& tables, int id);
    static double storedQuantityOf(const Tables& tables, int id);

    // Locks the stored row of the line inside the save's transaction and reads the columns (a list from code);
    // false with the reason set when the row is gone or cannot be read.
    bool lockStoredRow(const QString& columns, QVariantList* stored);
    // The end of a kind's save: stores the row, then runs the kind's stock moves (what the stored row moved
    // undone, the line's own done; reached false when the line's own move found no item) and commits guard.
    // A move that found no item fails the save unless the line is put back unchanged.
    bool saveMoving(TransactionGuard& guard, bool unchanged, const std::function<bool(bool* reached)>& moves);
    // Locks the stock object the line names now; a line of an item locks the item.
    virtual bool lockStockObject();

    // Starts a save: the line's move has not been refused yet.
    void clearItemGone() { m_refusal.clear(); }
    // The line's move found no item; the save fails with that reason.
    void setItemGone() { setRefusal(tr("该物品已被其他用户删除")); }
    // The line's move was refused for a reason the user is told in those words; the save fails.
    void setRefusal(const QString& why)
    {
        m_refusal = why;
        setSaveError(DatabaseError);
    }

    QString recordTable() const override { return m_tables.lines; }
    // The shared columns; a kind lists its own after calling this.
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }

private:
    Tables m_tables;
    QString m_refusal;
    bool inPages = false;
};
