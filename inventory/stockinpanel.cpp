#include "stockinpanel.h"

#include "stockinitemmodel.h"
#include "stockinmodel.h"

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

QList<StockLineModel*> StockInPanel::linesOf(int documentId) const
{
    QList<StockLineModel*> lines;
    for (int id : StockInModel(documentId).itemIds())
        lines << new StockInItemModel(id);
    return lines;
}
