#pragma once

#include <QString>

// The one reader of a cutting-list size as a clerk types it: the full-width digits of a Chinese input method
// ("１２５０"), a unit after the number ("1250mm", "1250毫米"), a thousands comma ("1,250"), and ×, ＊ or x
// for the * of width × height. Sizes are millimetres.
namespace SizeText {
// The text with full-width characters in their plain forms and every multiplication sign as '*'.
QString plain(const QString& typed);
// One length above 0, in millimetres; false when the text is not one.
bool length(const QString& typed, double* millimetres);
// Width * height, two lengths; false when the text is not that.
bool widthHeight(const QString& typed, double* width, double* height);
// The 面积 of a pane of width × height millimetres, in square metres at the area precision: the one rule for a
// formula's glass output, a size typed into a cutting list and every road that stores or prints them.
double paneArea(double width, double height);
// A length as a size is stored: every digit it holds for certain, without group separators.
QString lengthText(double millimetres);
}
