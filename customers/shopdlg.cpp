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
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return QString();
    return view->model()->index(current.row(), 1).data().toString();
}
