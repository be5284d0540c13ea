/*
 * Sets up the generated form's widgets; nothing fills them here.
 */
#include "costdetaildlg.h"

CostDetailDlg::CostDetailDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
}

CostDetailDlg::~CostDetailDlg() = default;
