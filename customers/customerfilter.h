#pragma once

#include "ui_customerfilter.h"

#include <QDockWidget>

// The floating dock that narrows the customer list, by a keyword or by one brand, salesman,
// region or shop; it hands the list a condition on `customer` as it would follow WHERE.
class CustomerFilter : public QDockWidget, public Ui::CustomerFilter {
    Q_OBJECT
public:
    explicit CustomerFilter(QWidget* parent = nullptr);

    // Category mode, with the keyword field switched off.
    void showMoreOptions();
    // The condition the dock's widgets describe; empty for none.
    QString filterText() const;

signals:
    void needFilter(const QString& filter);

private slots:
    void setupShop(bool on);
    void setupCategory(bool on);
    void setupRegion(bool on);
    void setupSalesman(bool on);
    void sendFilter();
};
