#include "phonebookdlg.h"

#include "tableenter.h"

#include <QMessageBox>

PhoneBookDlg::PhoneBookDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(leKeywords, &QLineEdit::textChanged, view, &PhoneBookView::search);
    connect(pbOk, &QPushButton::clicked, this, &PhoneBookDlg::doOk);
    connect(view, &QAbstractItemView::doubleClicked, this, &PhoneBookDlg::doOk);
    // Its default button takes the row: Enter on the list chooses it.
    TableEnter::choosesRow(this);
}

void PhoneBookDlg::doOk()
{
    if (!view->currentIndex().isValid()) {
        QMessageBox::information(this, tr("提示"), tr("请选择行"));
        return;
    }
    emit faxSelected(view->currentFax(), view->currentName());
    accept();
}
