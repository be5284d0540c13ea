#pragma once

#include "ui_staorderitem.h"

#include <QGroupBox>

// The order lines of the statistics window, totalled after every filter: money, area, pieces, cost.
class StaOrderItem : public QGroupBox, public Ui::StaOrderItem {
    Q_OBJECT
public:
    explicit StaOrderItem(QWidget* parent = nullptr);
    ~StaOrderItem() override;

public slots:
    void showStatisticInfo();
};
