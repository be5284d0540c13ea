/*
 * Turns the search fields into one SQL condition and emits it through needFilter. The filter
 * button, Return in the keyword field and a click on one of the radio buttons all run the same
 * slot, which reads the widgets afresh. The condition is built in a fixed order: keyword, price
 * range, rework state, orders. The parts before the last end in AND, so the restriction to orders
 * must come last and can never be left out.
 */
#include "orderitemfilter.h"

#include "numberfield.h"
#include "sqlfilter.h"

#include <QLocale>
#include <cmath>

namespace {
// The typed price as an SQL number at its full value.
QString priceLiteral(const QLineEdit* field)
{
    const double value = NumberField::toDouble(field);
    // An infinity or NaN would enter the statement as a bare word, not as a number.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The shortest text that reads back as the same double: 0.1 gives 0.1, with a point whatever
    // the user's locale.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
}

OrderItemFilter::OrderItemFilter(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    setFloating(true);
    connect(pbFilter, &QPushButton::clicked, this, &OrderItemFilter::sendFilter);
    connect(leKeywords, &QLineEdit::returnPressed, this, &OrderItemFilter::sendFilter);
    for (QRadioButton* button : { rbBackAll, rbBackYes, rbBackNo })
        connect(button, &QRadioButton::clicked, this, &OrderItemFilter::sendFilter);
}

void OrderItemFilter::sendFilter()
{
    // A price bound that is no number is refused naming its field, never taken as 0.
    if (NumberField::refuseUnacceptable({ lePriceFrom, lePriceTo }))
        return;
    QString filter;
    const QString keyword = leKeywords->text();
    if (!keyword.isEmpty()) {
        const QStringList columns { QStringLiteral("`name`"), QStringLiteral("`code`"), QStringLiteral("`spec`"),
            QStringLiteral("`back_reason`"), QStringLiteral("`description`") };
        // The brackets keep the keyword test one unit, whatever operators join its columns inside.
        filter = QStringLiteral(" ( %1 ) ").arg(SqlFilter::contains(columns, keyword)) + QStringLiteral(" AND ");
    }
    // Both bounds belong to the range: 10 and 20 find prices of exactly 10 and exactly 20 too.
    filter += QStringLiteral(" ( `price` >= %1  AND `price` <= %2 ) AND")
                  .arg(priceLiteral(lePriceFrom), priceLiteral(lePriceTo));
    if (rbBackYes->isChecked())
        filter += QStringLiteral(" back > 0  AND");
    else if (rbBackNo->isChecked())
        filter += QStringLiteral(" back <= 0 AND ");
    if (byOrderCondition) {
        const QString where
            = orderCondition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + orderCondition;
        filter += QStringLiteral(" order_id IN (SELECT `id` FROM `order`%1)").arg(where);
        emit needFilter(filter);
        return;
    }
    QStringList ids;
    for (int id : std::as_const(orderIds))
        ids << QString::number(id);
    // SQL refuses an empty IN list, so without orders it holds -1; orders 3 and 7 give IN ( 3,7 ).
    filter
        += QStringLiteral(" order_id IN ( %1 )").arg(ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(',')));
    emit needFilter(filter);
}
