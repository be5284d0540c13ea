/*
 * Sets up the shared OutHelpParent form for a rectangle by hiding rows and presetting the name,
 * and generates with the Rectangle kind.
 */
#include "outhelprectangle.h"

OutHelpRectangle::OutHelpRectangle(QWidget* parent)
    : OutHelpParent(parent)
{
    hideRow(lArea, leArea);
    hideRow(lSubtotal, leSubtotal);
    hideRow(lSize, leSize, tbSizeTip);
    leName->setText(tr("长方形板"));
    // Shrinks the dialog after the rows are hidden.
    resize(minimumSizeHint());
}

QString OutHelpRectangle::generate()
{
    return generated(WizardText::Output::Rectangle);
}
