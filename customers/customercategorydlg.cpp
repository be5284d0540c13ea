/*
 * Connects the buttons and the search field to the slots of the category list, which does the work
 * itself. A double-click accepts the dialog, after which the caller can ask for the current name.
 */
#include "customercategorydlg.h"

CustomerCategoryDlg::CustomerCategoryDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, view, &CustomerCategoryView::add);
    connect(tbEdit, &QToolButton::clicked, view, &CustomerCategoryView::edit);
    connect(tbDel, &QToolButton::clicked, view, &CustomerCategoryView::del);
    connect(view, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(leKeywords, &QLineEdit::textChanged, view, &MasterListView::setNameKeyword);
}

QString CustomerCategoryDlg::getCurrentName() const
{
    // Column 1 holds the name; the position depends on the column order of the list's model.
    return view->currentField(1);
}
