#include "statisticpanel.h"

#include "numberfield.h"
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
    // Money at the money precision with its decimals; the quantity as a figure people read, never in
    // exponent form.
    leMoneySum->setText(NumberField::money(totals.moneySum));
    leMoneyGet->setText(NumberField::money(totals.moneyGet));
    leMoneyLeft->setText(NumberField::money(totals.moneySum - totals.moneyGet));
    leArea->setText(NumberField::significant(totals.quantity));
    leDoorCount->setText(QString::number(totals.doorCount));
    leDoorSuit->setText(QString::number(totals.doorSuit));
}
