#pragma once

#include "ui_customerpanel.h"

#include <QDockWidget>

class PageReader;

// The customer of the order selected in the order list, read from the customer table; "详情..."
// opens the customer form for it. The dock itself saves nothing.
class CustomerPanel : public QDockWidget, public Ui::CustomerPanel {
    Q_OBJECT
public:
    explicit CustomerPanel(QWidget* parent = nullptr);
    ~CustomerPanel() override;

    void showCustomer(const QString& name);
    // The customer of that order (none for an id below 1), read on the dock's own thread: the fields stay empty
    // until it comes, and a later order drops it.
    void showCustomerOfOrder(int orderId);
    // Whether the customer of the order asked for last has not come yet.
    bool isReading() const;

    int customerId = -1;
    QString customerName;

signals:
    // The customer of the order asked for last is shown.
    void customerShown();

private slots:
    void moreInfo();

private:
    void clearFields();

    PageReader* reader = nullptr;
    quint64 asked = 0;
    quint64 shown = 0;
};
