/*
 * Lists shops with ShopForm as editor; edit() without a current row shows a message.
 */
#include "shopview.h"

#include "shopform.h"
#include "shopmodel.h"

ShopView::ShopView(QWidget* parent)
    : MasterListView(parent)
{
    setUp(new ShopModel(this), &execForm<ShopForm>, { tr("请选择一个客户."), tr("请现在要删除的行"), tr("删除失败") });
}
