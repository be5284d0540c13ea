#pragma once

#include <QList>
#include <QString>

class StockInModel;
class StockInItemModel;
class StockOutModel;
class StockOutItemModel;

// Saving and deleting a whole stock document as the editors and record lists do it: the document,
// its lines and the lines taken out of it in one transaction, so that a failure anywhere stores
// nothing and moves no stock. Stock moves only through the line records.
namespace StockDocuments {
// What the editor holds: the document, its lines in order and the lines taken out of it since it
// was loaded. takeCode: the document is new and shows the proposed code, so it takes the next code
// of its day inside the transaction; so does a document whose code is empty. On success the records are stored (ids
// set) and the removed lines are released; on failure every record is as it was before (new ones not stored) and *error
// says what failed.
bool saveStockIn(StockInModel& document, QList<StockInItemModel*>& items, QList<StockInItemModel*>& removed,
    bool takeCode, QString* error);
bool saveStockOut(StockOutModel& document, QList<StockOutItemModel*>& items, QList<StockOutItemModel*>& removed,
    bool takeCode, QString* error);

enum RemoveResult {
    Removed,
    // order entry or a sale made the document: its lines belong to an order line, a cutting-list row
    // or a sale line, which give them back themselves
    MadeElsewhere,
    // the document is gone already, or a statement failed (or locks held by another user kept it from
    // finishing: RetryingTransaction::lastRefusedBusy()); nothing changed
    RemoveFailed,
};
// Deletes the document with its lines and gives back what the lines moved, in one transaction.
RemoveResult removeStockIn(int id);
RemoveResult removeStockOut(int id);
// Whether order entry or a sale made the stock-out document (see MadeElsewhere), by the marks those
// leave on it and the sale lines pointing at it: such a document is shown, never changed or deleted as
// a document of its own; false also when it cannot be read. A save or deletion looks further, at the
// cutting-list rows pointing at its lines, and refuses as well.
bool stockOutMadeElsewhere(int id);
// What the user is told when such a document is to be changed or deleted.
QString madeElsewhereText();
}
