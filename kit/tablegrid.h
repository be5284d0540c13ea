#pragma once

#include <QObject>

class QEvent;
class QPaintEvent;
class QTableView;

// Draws a table's solid grid lines as the table would, as one-pixel rectangles filled in the grid's
// colour. The table draws them through the general line stroker, a pixel at a time: on a list of twenty
// columns that is a fifth of painting a screen of cells. The lines are drawn before the table paints its
// cells, which never cover them (a cell stands inside its lines).
class TableGrid : public QObject {
    Q_OBJECT
public:
    // Takes over the table's grid while it is solid; a table with another style of line keeps drawing
    // its own.
    static void install(QTableView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TableGrid(QTableView* view);
    void paint(const QPaintEvent* event) const;

    QTableView* view;
};
