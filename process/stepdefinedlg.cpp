/*
 * Connects the buttons and a double click to the view's own add, edit and delete, and enables the
 * buttons according to the user's right to change definitions.
 */
#include "stepdefinedlg.h"

StepDefineDlg::StepDefineDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(view, &QTableView::clicked, this, &StepDefineDlg::changeDelButtonState);
    connect(tbDel, &QToolButton::clicked, view, &StepDefineView::del);
    connect(tbAdd, &QToolButton::clicked, view, &StepDefineView::add);
    connect(tbEdit, &QToolButton::clicked, view, &StepDefineView::edit);
    connect(view, &QTableView::doubleClicked, view, &StepDefineView::edit);
    const bool mayChange = StepDefineView::mayChange();
    tbAdd->setEnabled(mayChange);
    tbEdit->setEnabled(mayChange);
    tbDel->setEnabled(mayChange);
}

void StepDefineDlg::changeDelButtonState()
{
    // The right is tested again here, since a click on a row alone must not enable deletion.
    tbDel->setEnabled(view->currentIndex().isValid() && StepDefineView::mayChange());
}
