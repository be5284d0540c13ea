#include "stadelivery.h"

#include "deliverymodel.h"
#include "money.h"
#include "moneytext.h"

#include <QCloseEvent>

StaDelivery::StaDelivery(QWidget* parent)
    : RecordListPanel(parent)
{
    setupUi(this);
    bind({ cbMouthCount, deFrom, deTo, deDate, tbSearch, tbPrev, tbNext, leKeywords, tbExcel, tbPrint, view });
    connect(pbDel, &QPushButton::clicked, view, &DeliveryView::del);
    connect(pbSave, &QPushButton::clicked, this, &StaDelivery::save);
}

StaDelivery::~StaDelivery() = default;

void StaDelivery::showStatistic()
{
    leMoney->setText(Money::text(DeliveryModel::costTotal(view->tableModel()->filter())));
    MoneyText::fitText(leMoney);
}

void StaDelivery::save()
{
    if (view->saveChanges())
        close();
}

void StaDelivery::closeEvent(QCloseEvent* event)
{
    // Closing over edits not written asks first, as a filter does.
    if (!view->settlePendingEdits()) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
}
