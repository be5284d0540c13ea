#pragma once

#include <QDate>
#include <QString>

// Codes of stock documents: the day as yyyyMMdd, "-", and a number one above every number already
// used that day (stock-in documents start at 1, stock-out documents at 2).
namespace StockCode {
enum Kind { StockIn, StockOut };
// The code a new document of that day would get; nothing is reserved.
QString propose(Kind kind, const QDate& date);
// Reserves the next code of the day and returns it: two workstations taking codes at once get
// different ones (the second waits for the first one's transaction). Empty when it fails. The day's
// counter stays locked to the end of the transaction, so every stock road takes its code last, once it
// holds all the stock it moves: a road never waits for stock while it holds the counter, and a road
// waiting for another workstation's stock keeps no other road from coding its document.
QString take(Kind kind, const QDate& date);
// Locks the day's counter in the caller's transaction without counting on (made when the day has none, its number
// still to be counted), so that a take() later in the transaction waits for nobody. False when it fails.
bool hold(Kind kind, const QDate& date);
}
