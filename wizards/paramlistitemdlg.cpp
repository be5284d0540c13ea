/*
 * Wraps one line edit in a dialog, so a caller can preset a text and read it back.
 */
#include "paramlistitemdlg.h"

ParamListItemDlg::ParamListItemDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
}

void ParamListItemDlg::setText(const QString& text)
{
    leValue->setText(text);
}

QString ParamListItemDlg::text() const
{
    return leValue->text();
}
