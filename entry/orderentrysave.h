#pragma once

#include "dbupgrade.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class OrderItemModel;
class OrderModel;

// The saves of the order entry form, each in one transaction: on any failure nothing of it is stored,
// the records keep the ids they had, and the reason comes back as a sentence for the user.
namespace OrderEntrySave {

// What saving a line takes: the line record, where its rows are, their pending edits and the handler.
struct LineSave {
    // The line with its door data, every field set; its id is negative while it is new.
    OrderItemModel* item = nullptr;
    // Where the line's cutting-list rows are stored: the line's own id, or a temporary id under which
    // they were made anew; those then take the place of the line's stored rows.
    int rowsId = -1;
    // Edits of listed rows not yet stored: row id -> column -> value.
    QHash<int, QVariantMap> rowEdits;
    // What those cells held when the list was read: a cell another workstation changed since then is
    // not overwritten.
    QHash<int, QVariantMap> rowSeen;
    // Cells typed into rows under rowsId and stored there before the save (when a row was added or removed, or
    // the formula run): row id -> the columns typed. They are checked as the pending edits are.
    QHash<int, QStringList> typedStored;
    // Rows under rowsId copied from the line's stored rows: row id -> the stored row's id, whose stock-out lines
    // say how its item was booked.
    QHash<int, int> madeFrom;
    // Who takes the stock out.
    QString handler;
};

// Stores the line and its door, puts the rows under it, creates its production steps and, with the
// automatic stock-out by pieces, takes its stock out (a rework line takes none and gives back what it
// took).
bool saveLine(const LineSave& line, QString* error);

struct Order {
    // The order with its fields set; a negative id stores a new order.
    OrderModel* order = nullptr;
    QString handler;
};

// Stores the order, hands it the lines listed under its (temporary) id with its code and customer,
// completes or writes the stock-out of its lines and brings its steps up to date.
bool saveOrder(const Order& order, QString* error);

// Stores a copy of the stored line under the same order, with its door data and cutting list, and gives
// the copy what a saved line gets: its production steps and, by pieces, its stock, planned anew. Returns
// the copy's id, -1 on failure.
int copyLine(int lineId, const QString& handler, QString* error);

// Removes the line with its steps, the stock it took, its cutting list and door data; a stored order's
// money and summary follow the lines that remain.
bool removeLine(int lineId, QString* error);

// Stores the fields of a listed line as its editor changed them; a stored order's money follows.
bool saveLineFields(OrderItemModel& line, QString* error);

// The cutting-list window's edits: an empty row added under the line (its id, -1 on failure), and a
// row removed with the stock it took. The line's stored order's summary follows.
int addRow(int lineId, QString* error);
bool removeRow(int rowId, QString* error);

// The repair pass's removal of what an earlier version left: lines of no order, then rows of no line,
// each with its steps, documents and the stock it took, as a removed line or row goes.
OrphanRemoval orphanRemoval();

// The repair pass's look at the stock of every stored line by pieces (with the automatic stock-out by pieces
// on): the rows whose stock-out lines no longer match their pieces (an earlier version kept them when a row
// was changed) are brought into line on the stock road, each line in its own transaction, the line held.
// Returns the codes of the orders changed, in order; *error says why it stopped early. progress(done, of).
QStringList repairRowStock(
    const QString& handler, const std::function<void(int done, int of)>& progress, QString* error = nullptr);

// A temporary id for an unsaved order or line, marked with this run of the program.
int newTempId();

// Removes what runs of the program that are gone (closed or crashed in the middle of an order entry)
// left under their temporary ids: lines of orders never saved, with their steps, cutting lists, door
// data and the stock they took, which goes back. Rows of runs still working elsewhere stay.
bool removeAbandoned(QString* error);
}
