/*
 * Sets up the general list view with the category model, its edit form and its messages. Discount
 * and note are then hidden, which has to follow setUp() because hiding a column works only once
 * the model has provided it.
 */
#include "customercategoryview.h"

#include "customercategoryform.h"
#include "customercategorymodel.h"

CustomerCategoryView::CustomerCategoryView(QWidget* parent)
    : MasterListView(parent)
{
    setUp(new CustomerCategoryModel(this), &execForm<CustomerCategoryForm>,
        { tr("请选择一个客户"), tr("请选择要删除的行"), tr("删除失败"), true });
    hideColumn(3);
    hideColumn(2);
}
