#include "parameterdlg.h"

ParameterDlg::ParameterDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbSave, &QPushButton::clicked, view, &ParameterView::save);
    connect(pbSave, &QPushButton::clicked, this, &ParameterDlg::accept);
}
