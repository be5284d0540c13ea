#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class InventoryCheckModel;

// The count of an item against its books: the figures a new check starts from, the use rate, and the
// save that stores a check and makes the item's stock the count.
namespace StockCheck {

// What a new check of an item shows before the count.
struct Start {
    bool found = false;
    QString name;
    QString spec;
    QString color;
    QString unit;
    // The previous check's day, or today when there was none. The period runs from after the previous
    // check's last lines (for one stored before they were kept, from the day after its day; without one,
    // from today) up to the item's last lines now, which the new check keeps as its own.
    QDate lastDate;
    QDate thisDate;
    // Counted at the previous check (0 without one).
    double lastQuantity = 0;
    double stockIn = 0;
    double stockOut = 0;
    // The item's stock quantity now.
    double bookQuantity = 0;
    // The item's latest check, which the new one follows; -1 when there is none.
    int lastCheckId = -1;
    // Where the books stand: the item's last stock-in and stock-out line ids (0 for none).
    int lastInLine = 0;
    int lastOutLine = 0;
};
// Read with the item locked, so that the book quantity, the last lines and the sums are of one moment.
Start start(int inventoryId, const QDate& today);

// The quantity used by the books over the quantity really used: (L + I − V) / (L + I − A). Null when
// nothing was really used (a zero divisor): no rate, never an infinite or undefined number.
QVariant useRate(double last, double stockIn, double book, double actual);
// Book quantity minus count, to a billionth.
double difference(double book, double actual);
// The difference as the form shows it, with its sign: "+1" for one less on the shelf than in the books.
QString differenceText(double difference);
// A rate outside 0..1 (within a rounding), or none, for a count that differs from the book quantity:
// the books and the count do not agree. A count equal to the books never is.
bool abnormal(const QVariant& rate, double book, double actual);
// The rate as the form shows it: a fraction to four decimals, and the same as a percentage (two
// decimals), short enough for their boxes; empty without a rate.
QString rateText(const QVariant& rate);
QString percentText(const QVariant& rate);
// The reason proposed for an abnormal rate.
QString abnormalReason();

enum Result {
    Saved,
    // nothing stored
    CheckNotSaved,
    // nothing stored: the item could not be given the count
    ItemNotUpdated,
    // nothing stored: another check of the item was stored after the one the new check follows, so
    // the book quantity it was counted against is no longer the item's; start again from that check
    CountedMeanwhile,
};
// Stores the check and, when it is the item's latest, moves the item's stock by what the count
// changes, in one transaction: a new check by count − book quantity (its virtual_quantity), an edit of
// the latest check by new count − stored count, an older check not at all. The quantity moves by one
// atomic statement, so bookings made since the book quantity was read are kept. A new check follows
// the check basedOn (Start::lastCheckId when its figures were read) and is refused when another one
// was stored since, or when its item is gone, whatever the count. A new check keeps its id; on
// failure it is new again. *error gets the database's words.
Result save(InventoryCheckModel& check, int basedOn, QString* error = nullptr);
}
