#include "phonebookdlg.h"

#include "tableenter.h"
#include "xinfodlg.h"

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
        // Chosen by Enter on the list too: told once that key is done.
        XInfoDlg::informationLater(this, tr("提示"), tr("请选择行"));
        return;
    }
    emit faxSelected(view->currentFax(), view->currentName());
    accept();
}
