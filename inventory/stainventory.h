#pragma once

#include "ui_stainventory.h"

#include <QDockWidget>

class InventoryModel;
class QSqlTableModel;
class StockInItemModel;
class StockInModel;
class StockOutItemModel;
class StockOutModel;

// The stock in figures: the current stock of every item, or the stock-in or stock-out documents of a
// period with the lines of one document or of a line search beside them. Both tables are read-only;
// every listing's totals are summed by the server over the listing's own condition.
class StaInventory : public QDockWidget, public Ui::StaInventory {
    Q_OBJECT
public:
    enum Mode { StockIn = 1, StockOut = 2, CurrentStock = 3 };

    explicit StaInventory(QWidget* parent = nullptr);

    int currentMode() const { return mode; }
    QSqlTableModel* basicTable() const { return basicModel; }
    QSqlTableModel* detailTable() const { return detailModel; }

private slots:
    void searchBasic();
    void doMonthChange();
    void switchSta();
    void showStatistic();
    void showStatisticExt();
    void showDetail();
    void searchInDetail();

private:
    int mode = CurrentStock;
    InventoryModel* inventoryModel;
    StockInModel* stockInModel;
    StockOutModel* stockOutModel;
    StockOutItemModel* stockOutItemModel;
    StockInItemModel* stockInItemModel;
    QSqlTableModel* basicModel = nullptr;
    QSqlTableModel* detailModel = nullptr;
};
