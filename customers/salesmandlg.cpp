#include "salesmandlg.h"

SalesmanDlg::SalesmanDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, view, &SalesmanView::add);
    connect(tbEdit, &QToolButton::clicked, view, &SalesmanView::edit);
    connect(tbDel, &QToolButton::clicked, view, &SalesmanView::del);
    connect(view, &QTableView::doubleClicked, this, &QDialog::accept);
}

QString SalesmanDlg::getCurrentName() const
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return QString();
    return view->model()->index(current.row(), 1).data().toString();
}
