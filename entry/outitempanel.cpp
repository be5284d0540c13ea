#include "outitempanel.h"
#include "floatingdock.h"
#include "outitemmodel.h"

OutItemPanel::OutItemPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    tbAdd->hide();
    tbDel->hide();
    tbEdit->hide();
    // The rows of the line chosen, and what tints them, come from the list's own thread: a table another session
    // holds never holds the window.
    view->outItemModel()->setReadInPages(true);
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
