#include "stockinpanel.h"


StockInPanel::StockInPanel(QWidget* parent)
    : StockRecordPanel(parent)
{
    setupUi(this);
    bind({ dockWidgetContents, gbLog, gbDetail, deDate, view, tbAdd, tbEdit, tbDel, tbPrev, tbNext, twDetail, 8 });
}

void StockInPanel::stockIn()
{
    view->add();
}

StockRecordPanel::LineTable StockInPanel::lineTable() const
{
    return { QStringLiteral("stock_in_item"), QStringLiteral("stock_in_id") };
}
