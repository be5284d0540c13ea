#include "outitempanel.h"
#include "floatingdock.h"

OutItemPanel::OutItemPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    tbAdd->hide();
    tbDel->hide();
    tbEdit->hide();
    populate(-1);
}

void OutItemPanel::populate(int orderItemId)
{
    selectedItemId = orderItemId;
    if (isVisible()) {
        view->showOrderItem(orderItemId);
        shownItemId = orderItemId;
    }
}

void OutItemPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    if (shownItemId != selectedItemId) {
        view->showOrderItem(selectedItemId);
        shownItemId = selectedItemId;
    }
}

void OutItemPanel::popup()
{
    setFloating(true);
    keepFloatingDockOffMenuBar(this);
    raise();
    setFocus();
}
