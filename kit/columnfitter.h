#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QTableView;

// Fits a list's columns to what its user can see: the captions and the rows on screen, not the first
// thousand rows of a long list, through the header's own fitting to that many rows. Rows scrolled into view
// widen a fitted column whose texts are wider, unless the user has set the column's width since.
class ColumnFitter : public QObject {
    Q_OBJECT
public:
    // Fits every shown column of the view.
    static void fit(QTableView* view);
    // Fits those columns of the view.
    static void fit(QTableView* view, const QList<int>& columns);
    // Widens the fitted columns of the view to one row's cells: a row added or changed in a list whose other
    // rows and captions were fitted already. A column its user has set keeps its width.
    static void fitRow(QTableView* view, int row);
    // The number of rows the view can show at once, at least one; before it is shown, the rows its screen
    // can hold.
    static int rowsOnScreen(const QTableView* view);

private:
    explicit ColumnFitter(QTableView* view);
    static ColumnFitter* of(QTableView* view);
    void fitColumns(const QList<int>& columns);
    void widen();

    QTableView* view;
    // The width each column was last fitted to: a column whose width differs was set by its user.
    QHash<int, int> fitted;
};
