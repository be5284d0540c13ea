#include "customercategorydlg.h"

#include "customerfiltertext.h"

#include <QSqlTableModel>

CustomerCategoryDlg::CustomerCategoryDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(tbAdd, &QToolButton::clicked, view, &CustomerCategoryView::add);
    connect(tbEdit, &QToolButton::clicked, view, &CustomerCategoryView::edit);
    connect(tbDel, &QToolButton::clicked, view, &CustomerCategoryView::del);
    connect(view, &QTableView::doubleClicked, this, &QDialog::accept);
    // The keyword narrows the list to the names that contain it.
    connect(leKeywords, &QLineEdit::textChanged, this, [this](const QString& keyword) {
        auto* model = static_cast<QSqlTableModel*>(view->model());
        model->setFilter(
            keyword.isEmpty() ? QString() : CustomerFilterText::contains({ QStringLiteral("name") }, keyword));
        view->refresh();
    });
}

QString CustomerCategoryDlg::getCurrentName() const
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return QString();
    return view->model()->index(current.row(), 1).data().toString();
}
