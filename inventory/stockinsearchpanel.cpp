#include "stockinsearchpanel.h"

#include <QEvent>

StockInSearchPanel::StockInSearchPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
}

void StockInSearchPanel::changeEvent(QEvent* event)
{
    QDockWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi(this);
}
