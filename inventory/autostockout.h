#pragma once

#include <QList>
#include <QSet>
#include <QString>

struct CutItem;

// The automatic stock-out of orders, for order entry to call when it saves. Each function runs in the
// caller's transaction when one is open (its own otherwise), and either does all of its work or, on
// failure, moves nothing and says why in *error.
namespace AutoStockOut {
// What the road of a line's stock may do besides giving back: take what the rows miss (as a save does,
// when automatic stock-out by pieces is on), or only give back what the rows gone took (a removal: the rows
// that stay keep what they hold, in line or not, and take nothing).
enum class Take { Missing, Nothing };

// The one road of an order line's stock by pieces, for every save and removal of its rows once they are
// stored (or gone): brings what the line took to what its cutting-list rows need now. A row whose stock-out
// lines were taken for its pieces as they read now keeps them, and so does a row made anew with the same
// pieces as a row it replaces (its lines pass to it). What no row needs any more (its row removed, changed
// in count, size, total or material, or the line marked as rework) goes back, whatever the automatic
// stock-out switch says. With take Missing and the switch on, the rows that have no lines are planned over
// the stock as it stands after the give-back (their plan written in front of what the user noted) and
// taken into the line's processing stock-out document ("加工出库"), coded anew; a row with a piece no bar
// of its material holds refuses the whole save, naming each such row. Runs in the caller's transaction;
// fails when the line is gone. newLine: the caller stored the line a moment ago, so it took nothing yet
// and has no document: neither is looked for, and a document is kept only when it takes something.
// rows: the line's rows (in id order) as the caller's open transaction stored and read them a moment ago,
// so that they are not read again; read here when not given. A row whose note asks for whole bars (整支)
// keeps no line that cuts a leftover. replan: rows planned again whatever their lines were taken for (a
// note relieved of 整支, a row the repair pass found out of line).
bool bringLineStock(int orderItemId, const QString& handler, QString* error = nullptr, Take take = Take::Missing,
    bool newLine = false, const QList<CutItem>* rows = nullptr, const QSet<int>* replan = nullptr);
// The rows of the order line whose stock-out lines no longer match their pieces, for the repair pass to
// bring into line on bringLineStock (as its replan): lines taken for other pieces or another material, a
// leftover cut for a row that asks for whole bars, or, for a row of pieces of one length, lines that hold
// more or fewer pieces than the row has (its bars' remainders, its leftover cuts and its plain metres
// counted in pieces of CutItem::pieces()). A row holding a line that says nothing of its pieces (a bar line
// passed to it for a piece of that bar, bars of a length not in stock) is judged by what its lines were
// taken for only. Reads
// in the caller's transaction, which holds the line; *failed when a statement failed.
QSet<int> rowsOutOfLine(int orderItemId, bool* failed);
// The road for a line saved with automatic stock-out by pieces: bringLineStock with take Missing.
bool stockOutOrderItem(int orderItemId, const QString& handler, QString* error = nullptr, bool newLine = false);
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
