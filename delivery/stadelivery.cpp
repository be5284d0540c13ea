#include "stadelivery.h"

#include "deliverymodel.h"
#include "leaveagreed.h"
#include "money.h"
#include "moneytext.h"

#include <QCloseEvent>

StaDelivery::StaDelivery(QWidget* parent)
    : RecordListPanel(parent)
{
    setupUi(this);
    // Every delivery is listed at the opening: the rows come a page at a time as the user scrolls.
    view->deliveryModel()->setReadInPages(true);
    bind({ cbMouthCount, deFrom, deTo, deDate, tbSearch, tbPrev, tbNext, leKeywords, tbExcel, tbPrint, view });
    connect(pbDel, &QPushButton::clicked, view, &DeliveryView::del);
    connect(pbSave, &QPushButton::clicked, this, &StaDelivery::save);
}

StaDelivery::~StaDelivery() = default;

void StaDelivery::showStatistic()
{
    readTotals(DeliveryModel::costTotalStatement(view->tableModel()->filter()), [this](const QVariantList& row) {
        // A total that could not be read shows nothing, never the last list's beside these rows.
        if (row.isEmpty()) {
            leMoney->clear();
            return;
        }
        leMoney->setText(Money::text(row.value(0).toDouble()));
        MoneyText::fitText(leMoney);
    });
}

void StaDelivery::save()
{
    if (view->saveChanges())
        close();
}

void StaDelivery::closeEvent(QCloseEvent* event)
{
    if (closeAgreed || !view->hasPendingEdits()) {
        QDockWidget::closeEvent(event);
        return;
    }
    // Closing over edits not written asks first, as a filter does, once the close is done.
    event->ignore();
    view->settlePendingEdits([this] { leaveOnceAgreed(this, closeAgreed, [this] { close(); }); });
}
