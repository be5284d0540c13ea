#pragma once

#include "ui_customerpanel.h"

#include <QDockWidget>

// The customer of the order selected in the order list, read from the customer table; "详情..."
// opens the customer form for it. The dock itself saves nothing.
class CustomerPanel : public QDockWidget, public Ui::CustomerPanel {
    Q_OBJECT
public:
    explicit CustomerPanel(QWidget* parent = nullptr);
    ~CustomerPanel() override;

    void showCustomer(const QString& name);

    int customerId = -1;
    QString customerName;

private slots:
    void moreInfo();
};
