/*
 * Hands the shared list view its model, its edit form and its message texts.
 */
#include "deliverycompanyview.h"

#include "deliverycompanymodel.h"
#include "deliverycompayform.h"

DeliveryCompanyView::DeliveryCompanyView(QWidget* parent)
    : MasterListView(parent)
{
    setUp(new DeliveryCompanyModel(this), &execForm<DeliveryCompayForm>,
        { QString(), tr("请现在要删除的行"), tr("删除 失败") });
}
