#pragma once

#include "ui_deliverypanel.h"
#include "xsqltabelmodel.h"

#include <QDockWidget>

class PageReader;

// The delivery of the order selected in the order list: its first stored delivery, or a new one
// proposed from the order's customer; handler, packaging and carrier picked from their lists.
class DeliveryPanel : public QDockWidget, public Ui::DeliveryPanel {
    Q_OBJECT
public:
    explicit DeliveryPanel(QWidget* parent = nullptr);
    ~DeliveryPanel() override;

    // Shows what the order has, read on the dock's own thread: the fields stay empty, and nothing is saved, until
    // it comes; a later order drops it.
    void setOrder(int orderId);
    // Whether what the order asked for last has has not come yet.
    bool isReading() const { return shown != asked; }
    int orderId() const { return m_orderId; }
    // The delivery row being edited; -1 while it is a new one not stored yet.
    int deliveryId() const { return m_deliveryId; }

signals:
    // What the order asked for last has is shown.
    void orderShown();

public slots:
    void save();
    void browseDeliveryCompany();
    void browseHandler();
    void moreDelivery();
    void browsePackage();

private:
    void showRead(const XSqlTabelModel::FirstPage& page);

    PageReader* reader = nullptr;
    quint64 asked = 0;
    quint64 shown = 0;
    int m_orderId = -1;
    QString customer;
    QString customerTel;
    QString orderCode;
    int m_deliveryId = -1;
};
