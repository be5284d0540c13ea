#pragma once

#include <QPointer>
#include <QTableView>

class InventoryLeftDlg;
class InventoryWindow;
class QAction;

// The cutting list of the line being entered in the order entry form. Its menu puts a lookup-list
// note on a row or clears it, shows the row's material in the warehouse or among the leftover pieces,
// and asks for the formula to be edited when a row names no stock material. Edits wait in the form's
// model until the form submits it.
class OutItemViewTemp : public QTableView {
    Q_OBJECT
public:
    explicit OutItemViewTemp(QWidget* parent = nullptr);

    QAction* addNoteAction;
    QAction* delNoteAction;
    QAction* viewInventoryAction;
    QAction* viewInventoryLeftAction;

    InventoryWindow* warehouseWindow() const;
    InventoryLeftDlg* leftoverWindow() const;

signals:
    void needEditFormula();

public slots:
    void addNote();
    void delNote();
    void delAllNote();
    void viewInventory();
    void viewInventoryLeft();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createActions();
    // A text of the current row, trimmed; empty without a current row.
    QString currentText(int column) const;
    bool existsInInventory() const;
    bool existsInInventoryLeft() const;

    // Created on first need, then kept: later requests show the same windows again.
    QPointer<InventoryWindow> inventoryWindow;
    QPointer<InventoryLeftDlg> inventoryLeftDlg;
};
