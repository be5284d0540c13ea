/*
 * Sets up the generated form and adds nothing to it.
 */
#include "serverstuffdlg.h"

ServerStuffDlg::ServerStuffDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
}
