#pragma once

#include "ui_stainventory.h"

#include <QDockWidget>
#include <QVariantList>

#include <functional>

class InventoryListModel;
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
    // Reads the sums of the columns over the model's list on the list's own thread and hands them to show, in
    // the columns' order; none when they, or the list's rows before them, could not be read.
    static void readSums(
        QSqlTableModel* model, const QList<const char*>& columns, const std::function<void(const QVariantList&)>& show);

    int mode = CurrentStock;
    InventoryListModel* inventoryModel;
    StockInModel* stockInModel;
    StockOutModel* stockOutModel;
    StockOutItemModel* stockOutItemModel;
    StockInItemModel* stockInItemModel;
    QSqlTableModel* basicModel = nullptr;
    QSqlTableModel* detailModel = nullptr;
    // The sums asked for last: sums of a list shown before are dropped.
    quint64 basicSumAsked = 0;
    quint64 detailSumAsked = 0;
};
