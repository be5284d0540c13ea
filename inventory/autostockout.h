#pragma once

#include <QList>
#include <QString>

struct CutItem;

// The automatic stock-out of orders, for order entry to call when it saves. Each function runs in the
// caller's transaction when one is open (its own otherwise), and either does all of its work or, on
// failure, moves nothing and says why in *error.
namespace AutoStockOut {
// With automatic stock-out on and by pieces (not by metres): gives back what the order line took
// before, then takes its cutting list's stock by each row's cutting plan into the line's processing
// stock-out document ("加工出库"), coded anew. Nothing to do otherwise. Fails when the order line is gone.
// newLine: the caller stored the order line in its open transaction a moment ago, so the line has no
// document and took nothing yet: neither is looked for, and the line keeps a document only when it
// takes something.
// rows: the line's cutting-list rows (in id order) as the caller's open transaction stored and read them a
// moment ago, so that they are not read again; read here when not given.
bool stockOutOrderItem(int orderItemId, const QString& handler, QString* error = nullptr, bool newLine = false,
    const QList<CutItem>* rows = nullptr);
// Locks, before a save of the stored order line changes any stock, every item and then every leftover
// piece that giving back what the line took and taking the stock of the rows under rowsId (by pieces)
// will move, each in id order; changes nothing. False when a statement fails.
bool lockLineStock(int orderItemId, int rowsId);
// Gives back everything the order line took (by pieces or by metres), with the leftovers its bars
// left, and deletes its processing stock-out documents.
bool releaseOrderItem(int orderItemId, QString* error = nullptr);
// Deletes the order line's processing stock-out documents (emptyOnly: those that hold no line); false when a
// statement fails.
bool deleteDocumentsOf(int orderItemId, bool emptyOnly);
// With automatic stock-out on and by metres: takes each cutting-list row's material of every order
// line that is not rework into the line's processing document, reusing the row's earlier line.
bool stockOutOrder(int orderId, const QString& handler, QString* error = nullptr);
// Gives back everything the order's lines took and deletes their processing documents.
bool releaseOrder(int orderId, QString* error = nullptr);

// Kind of the documents of order lines.
QString processingType();
}
