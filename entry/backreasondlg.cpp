/*
 * Builds the generated form's widgets and adds no behaviour to them.
 */
#include "backreasondlg.h"

BackReasonDlg::BackReasonDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
}
