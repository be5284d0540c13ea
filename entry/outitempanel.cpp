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
    if (isVisible())
        view->showOrderItem(orderItemId);
}

void OutItemPanel::popup()
{
    setFloating(true);
    keepFloatingDockOffMenuBar(this);
    raise();
    setFocus();
}
