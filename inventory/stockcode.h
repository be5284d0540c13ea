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
// different ones (the second waits for the first one's transaction). Empty when it fails.
QString take(Kind kind, const QDate& date);
// Locks the day's counter of that kind to the end of the open transaction without taking a number.
// A stock road that moves stock without coding a document (a give-back) holds it first, as the roads
// that code one take their code first: every stock road locks the counter before any stock, so none
// of them holds stock while it waits for the counter. False when the statement fails.
bool hold(Kind kind, const QDate& date);
}
