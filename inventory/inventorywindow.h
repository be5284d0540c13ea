#pragma once

#include "inventoryleftdlg.h"
#include "ui_inventorywindow.h"

#include <QMainWindow>
#include <QPointer>

class QComboBox;

// The warehouse: every stock item with its stock, filtered by warehouse, the quick information of the
// current item and the leftover window.
// Callers show an item in it; hiding it tells them, so they can look at their materials again.
class InventoryWindow : public QMainWindow, private Ui::InventoryWindow {
    Q_OBJECT
public:
    explicit InventoryWindow(QWidget* parent = nullptr);

    InventoryView* itemView() const { return view; }
    QComboBox* warehouseChoice() const { return warehouseCombo; }
    InventoryLeftDlg* leftoverWindow() const { return leftDlg; }

signals:
    void windowHided();

public slots:
    void refreshWarehouses();
    void doFilterByWarehouse();
    void showAllWarehouse();
    // Shows the window with every row of that name, spec and colour selected; the length plays no part.
    void viewItem(const QString& name, const QString& spec, const QString& color, qreal length = 0);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void showInventoryLeft();
    // The quick information of the current item: its stock state, and for a profile its bars, metres,
    // weight, other bar lengths and whether leftover pieces exist.
    void showExtInfo();
    void showInventoryLeftItem();

private:
    void clearExtInfo();
    void showOtherLengths(const QString& name, const QString& spec, const QString& color);

    QComboBox* warehouseCombo;
    QPointer<InventoryLeftDlg> leftDlg;
};
