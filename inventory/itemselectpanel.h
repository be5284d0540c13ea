#pragma once

#include "ui_itemselectpanel.h"

#include <QDockWidget>

class StockInItemModel;
class StockOutItemModel;

// The stock items beside their filters, picked by a double click. In the line modes the quantity
// entry opens for the item and the picker hands over a new, unstored line of a stock-in or stock-out
// document (the receiver owns it) and stays open; in plain mode it sends the item's id and hides.
class ItemSelectPanel : public QDockWidget, protected Ui::ItemSelectPanel {
    Q_OBJECT
public:
    explicit ItemSelectPanel(QWidget* parent = nullptr);
    ~ItemSelectPanel() override;

    void setStockInMode();
    void setStockOutMode();
    void setPlainMode();
    // Opens the list on that warehouse; a name not in the list leaves the warehouse box empty.
    void setWarehouse(const QString& name);
    InventoryView* itemList() const { return view; }

signals:
    void itemSelected(StockInItemModel* line);
    void itemSelected(StockOutItemModel* line);
    void itemSelected(int id);

public slots:
    void selectRow();
    void selectRowById(int id);
    void filter();
    void showAll();
    void showAllWarehouse();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum Mode { StockInMode = 1, StockOutMode = 2, PlainMode = 3 };
    int mode = PlainMode;
};
