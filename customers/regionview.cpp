/*
 * Lists regions with RegionForm as editor; the empty first notice keeps edit() silent.
 */
#include "regionview.h"

#include "regionform.h"
#include "regionmodel.h"

RegionView::RegionView(QWidget* parent)
    : MasterListView(parent)
{
    setUp(new RegionModel(this), &execForm<RegionForm>, { QString(), tr("请现在要删除的行"), tr("删除失败") });
    setColumnWidth(1, 200);
}
