/*
 * Connects the tool buttons to the salesman list's own slots; after a double-click has accepted
 * the dialog, getCurrentName() gives the pick from column 1.
 */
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
    return view->currentField(1);
}
