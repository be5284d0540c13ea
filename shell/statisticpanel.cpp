#include "statisticpanel.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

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
    // The ids are integers formatted here, never outside text.
    const QString ids = joinIds(orderIds);
    double moneySum = 0;
    double moneyGet = 0;
    double quantity = 0;
    int doorCount = 0;
    int doorSuit = 0;
    if (!ids.isEmpty()) {
        QSqlQuery money;
        if (money.exec(
                QStringLiteral(" SELECT sum( money_sum ) , sum( money_get )  FROM `order`  WHERE id  IN ( %1 ) ; ")
                    .arg(ids))
            && money.next()) {
            moneySum = money.value(0).toDouble();
            moneyGet = money.value(1).toDouble();
        }
        QSqlQuery items;
        if (items.exec(
                QStringLiteral("SELECT sum( order_item.quantity ) ,  sum( door.count ) ,sum( door_ext.suit_count )  "
                               "FROM order_item, door, door_ext  WHERE door.order_item_id = order_item.id  AND "
                               "door_ext.door_id = door.id  AND order_item.order_id  IN ( %1 ) ")
                    .arg(ids))
            && items.next()) {
            quantity = items.value(0).toDouble();
            doorCount = items.value(1).toInt();
            doorSuit = items.value(2).toInt();
        }
    }
    leMoneySum->setText(QString::number(moneySum, 'g', 6));
    leMoneyGet->setText(QString::number(moneyGet, 'g', 6));
    leMoneyLeft->setText(QString::number(moneySum - moneyGet, 'g', 6));
    leArea->setText(QString::number(quantity, 'g', 6));
    leDoorCount->setText(QString::number(doorCount));
    leDoorSuit->setText(QString::number(doorSuit));
}
