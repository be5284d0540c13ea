#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

// The only statements that change booked stock: an item's quantity or a leftover piece's remaining
// length, each by one atomic statement (x = x + ?), so that two workstations booking the same object
// at once both count. They run in the caller's transaction when one is open.
namespace StockMove {
// Adds delta (in the item's unit) to the item; its money follows by the stock value rule.
// A missing item changes nothing. False only when a statement fails. When reached is given it tells
// whether the item is there (true for no item, id < 0): a take or put a line relies on must not pass
// silently for an item deleted meanwhile.
bool item(int itemId, double delta, bool* reached = nullptr);
// How a take from a leftover piece ended: taken, or refused because the piece is no longer in stock
// (taken up or kept aside for another line, or gone back with its bar) or holds less than the take.
enum class PieceTake { Taken, Gone, Short };
// Adds delta metres (booked to the millimetre) to the piece, whose stored length keeps its own digits;
// taking from a piece that is no longer in stock, or more than it holds, fails (*take says which; a failed
// statement leaves it Taken). The piece is read as it stands now, under the take's lock, whatever the
// transaction read before. A piece taken below its scrap
// length leaves the stock, kept aside for the line that took it (lineId); a piece kept aside gets what
// is given back there, and comes back to stock for that line or once it is long enough again, so no
// length vanishes. A caller that knows the piece stays above its scrap length says so (checkScrap
// false) and saves the statement that looks.
bool leftover(int pieceId, double delta, int lineId, bool checkScrap = true, PieceTake* take = nullptr);
// Pieces of takers (piece id -> the stock-out line that took it last) now below their scrap length leave
// the stock, kept aside for that line; one of no taker (0) is cleared as scrap, kept aside for no line, so
// its length still counts where its bar went. The caller holds the pieces. *kept gets how many left. False
// when a statement fails.
bool keepAside(const QHash<int, int>& takers, int* kept = nullptr);
// Gives back what every stock-out line meeting the condition (on `stock_out_item`, bound values)
// took, also to pieces other lines have taken since, and deletes the lines: a handful of statements
// whatever the number of lines, one when no line meets the condition. Only what no other line holds
// comes back: a leftover piece the lines' bars made goes with its bar back into stock, but one another
// line has cut from stays for that line, its bar stays taken, and what the lines cut of that bar comes
// back as a leftover piece of that length. So a profile's bars taken times their length stay the
// pieces of the lines, the leftovers in stock and the scrap.
bool releaseLines(const QString& condition, const QVariantList& values);
// The same for the lines the query selects (bound values), as their `id`, `inventory_type`,
// `inventory_id` and `quantity`: a query that reaches them by indexes, never an OR across two look-ups, which would
// read every stock-out line of the firm. Every item and piece the give-back moves is locked first, with
// the items and pieces of alsoItems and alsoPieces (what the caller takes next in the same transaction):
// the items, then the pieces, each in id order, before anything changes.
bool releaseSelected(const QString& select, const QVariantList& values, const QList<int>& alsoItems = {},
    const QList<int>& alsoPieces = {});

// Locks the items, then the leftover pieces in stock, then the pieces of keptPieces that are not in stock
// but kept aside (their rows' ids to keptRows), each in the order of their ids (ids below 1 and repeats
// aside), before a transaction moves any of them: two workstations moving the same stock in different
// orders then wait for each other instead of deadlocking. False when a statement fails.
bool lockStock(const QList<int>& items, const QList<int>& pieces, const QList<int>& keptPieces = {},
    QVariantList* keptRows = nullptr);
// Locks the items of those ids (ids below 1 and repeats aside) in the order of their ids, before a
// transaction moves any of them: two workstations moving the same items in different orders then
// wait for each other instead of deadlocking. False when the statement fails.
bool lockItems(const QList<int>& ids);
// The same for the item ids the query yields in its first column (bound values).
bool lockItemsOf(const QString& select, const QVariantList& values);

// The SET list that moves an item's stock by the SQL amount (a bound value or an expression of them):
// the quantity stored at the quantity resolution and the money, which takes the new quantity (one
// table's assignments run left to right), at the money precision.
QString itemChange(const QString& amount);

// Runs one statement with bound values; *affected gets the rows it changed.
bool exec(const QString& sql, const QVariantList& values, int* affected = nullptr);
}
