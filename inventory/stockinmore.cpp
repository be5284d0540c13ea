#include "stockinmore.h"

#include <QEvent>

StockInMore::StockInMore(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
}

void StockInMore::changeEvent(QEvent* event)
{
    QDockWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi(this);
}
