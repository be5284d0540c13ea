#pragma once

#include <QDockWidget>
#include <QList>
#include <QString>

class QDateEdit;
class QGroupBox;
class QToolButton;
class QTreeWidget;
class StockDocumentView;

// What the stock-in and stock-out record docks share: the documents of one day, stepped day by day,
// with the lines of the current document below them.
class StockRecordPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit StockRecordPanel(QWidget* parent = nullptr);

signals:
    // A document was saved, changed or removed in the dock.
    void stockChanged();

public slots:
    void refresh();
    void goNext();
    void goPrev();
    void showStockInDetail();

protected:
    // The dock's widgets, from the kind's form.
    struct Fields {
        QWidget* contents;
        QGroupBox* log;
        QGroupBox* detail;
        QDateEdit* date;
        StockDocumentView* documents;
        QToolButton* add;
        QToolButton* edit;
        QToolButton* del;
        QToolButton* prev;
        QToolButton* next;
        QTreeWidget* lines;
        // columns of the line table fitted to their contents
        int fitColumns;
    };
    // Called by the kind once its form is set up.
    void bind(const Fields& fields);
    // Where the kind's document lines are: their table and the column naming their document.
    struct LineTable {
        QString table;
        QString documentColumn;
    };
    virtual LineTable lineTable() const = 0;

    void showEvent(QShowEvent* event) override;

private:
    Fields f {};
    // The document whose lines the detail table is to show.
    int shownDocument = -1;
};
