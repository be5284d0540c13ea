/*
 * Lists salesmen with SalesmanForm as editor; the empty first notice keeps edit() silent.
 */
#include "salesmanview.h"

#include "salesmanform.h"
#include "salesmanmodel.h"

SalesmanView::SalesmanView(QWidget* parent)
    : MasterListView(parent)
{
    setUp(new SalesmanModel(this), &execForm<SalesmanForm>, { QString(), tr("请现在要删除的行"), tr("删除 失败") });
    hideColumn(3);
    setColumnWidth(1, 200);
}
