#include "stockoutpanel.h"

#include "stockoutitemmodel.h"
#include "stockoutmodel.h"

StockOutPanel::StockOutPanel(QWidget* parent)
    : StockRecordPanel(parent)
{
    setupUi(this);
    bind({ dockWidgetContents, gbLog, gbDetail, deDate, view, tbAdd, tbEdit, tbDel, tbPrev, tbNext, twDetail, 9 });
}

void StockOutPanel::stockOut()
{
    view->add();
}

QList<StockLineModel*> StockOutPanel::linesOf(int documentId) const
{
    QList<StockLineModel*> lines;
    for (int id : StockOutModel(documentId).itemIds())
        lines << new StockOutItemModel(id);
    return lines;
}
