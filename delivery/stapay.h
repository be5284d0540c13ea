#pragma once

#include "ui_stapay.h"

#include "recordlistpanel.h"

// A floating list of the payments of a period or of one day with four totals over every payment
// listed: the orders' totals, discounts, the money paid and what was left.
class StaPay : public RecordListPanel, public Ui::StaPay {
    Q_OBJECT
public:
    explicit StaPay(QWidget* parent = nullptr);
    ~StaPay() override;

public slots:
    void showStatistic() override;
};
