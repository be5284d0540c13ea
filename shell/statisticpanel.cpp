#include "statisticpanel.h"

#include "orderstatistics.h"

#include <QStringList>

StatisticPanel::StatisticPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
}

QString StatisticPanel::joinIds(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

void StatisticPanel::showStatistic(const QList<int>& orderIds)
{
    const OrderTotals totals = OrderStatistics::compute(orderIds);
    leMoneySum->setText(QString::number(totals.moneySum, 'g', 6));
    leMoneyGet->setText(QString::number(totals.moneyGet, 'g', 6));
    leMoneyLeft->setText(QString::number(totals.moneySum - totals.moneyGet, 'g', 6));
    leArea->setText(QString::number(totals.quantity, 'g', 6));
    leDoorCount->setText(QString::number(totals.doorCount));
    leDoorSuit->setText(QString::number(totals.doorSuit));
}
