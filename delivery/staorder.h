#pragma once

#include "ui_staorder.h"

#include <QGroupBox>

// The order list of the statistics window: filtered through its own search dock, exported, and
// totalled after every filter (totals, money received, balance left, discounts).
class StaOrder : public QGroupBox, public Ui::StaOrder {
    Q_OBJECT
public:
    explicit StaOrder(QWidget* parent = nullptr);
    ~StaOrder() override;

    QList<int> getOrderIds() const;
    void filterByCustomers(const QStringList& customers);

signals:
    void filterDone();

public slots:
    void filter();
    void showStatisticInfo();
    // Deletes the lines and cutting-list rows of orders still being entered (negative ids), after asking.
    void cleanTempData();
};
