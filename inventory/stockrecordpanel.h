#pragma once

#include <QDockWidget>
#include <QList>

class QDateEdit;
class QGroupBox;
class QToolButton;
class QTreeWidget;
class StockDocumentView;
class StockLineModel;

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
    // The lines of the stored document, made for the detail table; the caller deletes them.
    virtual QList<StockLineModel*> linesOf(int documentId) const = 0;

    void showEvent(QShowEvent* event) override;

private:
    Fields f {};
};
