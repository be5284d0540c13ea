/*
 * Connects the tool buttons to the shop list's own slots; after a double-click has accepted the
 * dialog, getCurrentName() reads column 1.
 */
#include "shopdlg.h"

ShopDlg::ShopDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, view, &ShopView::add);
    connect(tbEdit, &QToolButton::clicked, view, &ShopView::edit);
    connect(tbDel, &QToolButton::clicked, view, &ShopView::del);
    connect(view, &QTableView::doubleClicked, this, &QDialog::accept);
}

QString ShopDlg::getCurrentName() const
{
    return view->currentField(1);
}
