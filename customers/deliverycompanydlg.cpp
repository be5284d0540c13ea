/*
 * Connects the buttons and keyword box to the company list, and closes with the double-clicked
 * row.
 */
#include "deliverycompanydlg.h"

DeliveryCompanyDlg::DeliveryCompanyDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, view, &DeliveryCompanyView::add);
    connect(tbEdit, &QToolButton::clicked, view, &DeliveryCompanyView::edit);
    connect(tbDel, &QToolButton::clicked, view, &DeliveryCompanyView::del);
    connect(view, &QTableView::doubleClicked, this, &DeliveryCompanyDlg::fillInfo);
    connect(leKeywords, &QLineEdit::textChanged, view, &MasterListView::setNameKeyword);
}

void DeliveryCompanyDlg::fillInfo()
{
    // The numbers are column positions in the list, so they must follow its column order. The
    // fields are filled before accept() lets the caller read them.
    name = view->currentField(1);
    telephone = view->currentField(2);
    note = view->currentField(6);
    accept();
}
