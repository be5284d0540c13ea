#pragma once

#include "ui_deliverypanel.h"

#include <QDockWidget>

// The delivery of the order selected in the order list: its first stored delivery, or a new one
// proposed from the order's customer; handler, packaging and carrier picked from their lists.
class DeliveryPanel : public QDockWidget, public Ui::DeliveryPanel {
    Q_OBJECT
public:
    explicit DeliveryPanel(QWidget* parent = nullptr);
    ~DeliveryPanel() override;

    void setOrder(int orderId);
    int orderId() const { return m_orderId; }
    // The delivery row being edited; -1 while it is a new one not stored yet.
    int deliveryId() const { return m_deliveryId; }

public slots:
    void save();
    void browseDeliveryCompany();
    void browseHandler();
    void moreDelivery();
    void browsePackage();

private:
    int m_orderId = -1;
    QString customer;
    QString customerTel;
    QString orderCode;
    int m_deliveryId = -1;
};
