#pragma once

#include "ui_extcostdlg.h"

#include <QDialog>

class ExtCostModel;
class XSqlTabelModel;

// The lines and additional costs of one order with their totals: costs are added by hand or from a
// line, deleted, and edited in place (stored on OK). The opener reads the total afterwards.
class ExtCostDlg : public QDialog, public Ui::ExtCostDlg {
    Q_OBJECT
public:
    explicit ExtCostDlg(QWidget* parent = nullptr);
    ~ExtCostDlg() override;

    void setOrderId(int id);
    // Money of the lines plus money of the costs as last shown; after OK it includes the cells
    // just edited.
    double getTotalMoney() const { return totalMoney; }

private slots:
    void add();
    void del();
    void addByOrderItem();
    void doOk();

private:
    void refresh();
    void refreshTotals();

    XSqlTabelModel* itemModel;
    ExtCostModel* costModel;
    int orderId = -1;
    double totalMoney = 0;
};
