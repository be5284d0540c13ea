#pragma once

class SaleModel;

// The sales stock-out: one stock-out document of kind "销售出库" per sale, one stock-out line per
// sale line, linked from the line's `stock_out_flag`. Runs in the caller's transaction when one is open.
namespace SaleStockOut {
// Books the stored lines of the stored sale: each line's stock-out line is rewritten in place (what it
// held goes back to the item it came from, the line's count comes out of its item now), a line
// without a stock-out line of the document (none, or a stale link) gets a new one, stock-out lines no
// sale line names any more give their quantity back and go. A sale without lines has no document; a
// document keeps its code, a new one takes the next stock-out code of today. False when a statement
// failed (the transaction is then to be rolled back).
bool book(const SaleModel& sale);
// Deletes the stock-out document when no line is left on it and a sale made it.
bool dropIfEmpty(int stockOutId);
// The text of the document kind.
const char* const OutType = "销售出库";
}
