#pragma once

#include "ui_staoutitem.h"

#include <QGroupBox>

// The cutting-list rows of the statistics window, totalled after every filter: pieces and length or area.
class StaOutItem : public QGroupBox, public Ui::StaOutItem {
    Q_OBJECT
public:
    explicit StaOutItem(QWidget* parent = nullptr);
    ~StaOutItem() override;

private slots:
    void showStatisticInfo();
};
