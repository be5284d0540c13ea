#include "deliverycompanydlg.h"

#include "customerfiltertext.h"

#include <QSqlTableModel>

DeliveryCompanyDlg::DeliveryCompanyDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, view, &DeliveryCompanyView::add);
    connect(tbEdit, &QToolButton::clicked, view, &DeliveryCompanyView::edit);
    connect(tbDel, &QToolButton::clicked, view, &DeliveryCompanyView::del);
    connect(view, &QTableView::doubleClicked, this, &DeliveryCompanyDlg::fillInfo);
    // The keyword narrows the list to the names that contain it.
    connect(leKeywords, &QLineEdit::textChanged, this, [this](const QString& keyword) {
        auto* model = static_cast<QSqlTableModel*>(view->model());
        model->setFilter(
            keyword.isEmpty() ? QString() : CustomerFilterText::contains({ QStringLiteral("name") }, keyword));
        view->refresh();
    });
}

void DeliveryCompanyDlg::fillInfo()
{
    const QModelIndex current = view->currentIndex();
    const QAbstractItemModel* model = view->model();
    name = current.isValid() ? model->index(current.row(), 1).data().toString() : QString();
    telephone = current.isValid() ? model->index(current.row(), 2).data().toString() : QString();
    note = current.isValid() ? model->index(current.row(), 6).data().toString() : QString();
    accept();
}
