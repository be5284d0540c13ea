/*
 * Builds a floating dock panel whose two group boxes are moved from their form into a horizontal
 * splitter, letting the user shift width between them.
 */
#include "stockhistorypanel.h"

#include <QCloseEvent>
#include <QSplitter>

StockHistoryPanel::StockHistoryPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    setFloating(true);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(gbIn);
    splitter->addWidget(gbOut);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layMain->addWidget(splitter);
}

void StockHistoryPanel::closeEvent(QCloseEvent* event)
{
    hide();
    event->accept();
}

