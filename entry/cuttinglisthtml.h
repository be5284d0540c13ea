#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class OutItemModel;
struct OutItemText;

// The HTML fragments of an order line's cutting list that print templates are filled with, built from the
// line's rows (`OutItemModel`, or their printed columns `OutItemText`). They only read the rows (and, for the add-up
// rows, one parameter); every user text in them is escaped.
class CuttingListHtml {
public:
    // The most rows the first part of the add-up rows holds, whatever larger number is set: the setting is
    // free text, and a number like 2147483647 would never end the filler rows.
    static constexpr int maxAddUpFirstRows = 999;

    // A caption row and a row for each row.
    static QString table(const QList<OutItemText>& rows);
    // A caption row and a row for each two rows.
    static QString twoColumnTable(const QList<OutItemText>& rows);
    // The first part of the add-up rows, padded with empty rows to its set length, and the rows after it.
    static QString addUpRows(const QList<OutItemModel*>& nonGlassRows);
    static QString addUpRowsExt(const QList<OutItemModel*>& nonGlassRows);
    // Five cells: drop, louvre, lock side, package, glass.
    static QString doorCells(const QList<OutItemModel*>& rows);
    // Four entries for each glass row: name, "size=count", total, colour and note.
    static void glassLists(const QList<OutItemModel*>& rows, QStringList& names, QStringList& sizes,
        QStringList& totals, QStringList& colorsAndNotes);
    // The glass rows' sizes and counts, a break after each that is not the last row of all.
    static QString glassSizes(const QList<OutItemModel*>& rows, QString* breaks);
    // The attributes of a table element when the line sets none.
    static QString defaultTableAttributes();
    // A table of the line's order: code, customer with address, telephone and contact, and the line's name,
    // code and size under the user's captions.
    static QString orderHeader(int itemId, const QString& nameLabel, const QString& codeLabel);
};
