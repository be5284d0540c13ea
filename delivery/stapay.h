#pragma once

#include "ui_stapay.h"

#include <QDockWidget>

class QTimer;

// A floating list of the payments of a period or of one day with four totals over every payment
// listed: the orders' totals, discounts, the money paid and what was left.
class StaPay : public QDockWidget, public Ui::StaPay {
    Q_OBJECT
public:
    explicit StaPay(QWidget* parent = nullptr);
    ~StaPay() override;

public slots:
    void filter();
    void goNext();
    void goPrev();
    void doMonthChange();
    // The totals of the list as it is now, from one statement over its condition.
    void showStatistic();

private:
    QTimer* typingPause;
};
