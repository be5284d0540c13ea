#pragma once

#include <QString>

// The one conversion between cutting-list measures and stock units. Cutting lists measure lengths in
// millimetres; an item counts its stock in its own unit: metres ("米"), millimetres ("毫米"), whole
// bars ("支", for a profile with a bar length) or anything else (pieces, sets: taken as they come).
// Leftover pieces count metres. The stock test, the automatic stock-out and the stock sums all use it.
namespace StockUnits {
QString metre();
QString millimetre();
QString bar();

// A cutting-list quantity (millimetres for lengths) in the unit of an item of that unit; barLength
// (metres) and whether the item is a profile matter only for items counted in bars.
double fromCutList(double quantity, const QString& unit, bool profile, double barLength);
// A number of whole bars of barLength metres in the unit of such an item.
double fromBars(int bars, const QString& unit, double barLength);

// Decimals that stock lengths in metres (leftover and bar lengths, scrap limits) are stored with:
// millimetres, whatever the length precision of cutting lists.
int lengthDecimals();
// Decimals of a piece's length after a booked length is added to it or taken from it: only the binary
// remainder of the sum goes. Booked lengths are whole millimetres, and a piece stored finer (entered
// before lengths were kept to the millimetre) keeps its digits, so a take and its release give back
// the stored length.
int sumDecimals();
// A piece's remaining length as every road reads it, an SQL expression: at the decimals its sums are
// written with, so that the planner, the stock-out and the give-back see the same number, also of a piece
// stored finer than that.
QString pieceLength();
// A length in metres as it is stored: rounded to the millimetre.
double metres(double length);
// Lengths this close are the same stored length: half a millimetre.
double lengthTolerance();

// Decimals an item's stock quantity is stored with, in its own unit, on every move: four, a tenth of a
// millimetre for items counted in metres and well below what anyone counts of bars or pieces. Binary
// sums (0.1 + 0.1 + 0.1) then give back what people count.
int quantityDecimals();
// A stock quantity as it is stored.
double quantity(double value);
}
