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
}

void StepDefineDlg::changeDelButtonState()
{
    tbDel->setEnabled(view->currentIndex().isValid());
}
