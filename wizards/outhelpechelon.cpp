/*
 * Leaves out area, subtotal, size and count, shows the pbPic that the base constructor hides, and
 * writes the Echelon kind.
 */
#include "outhelpechelon.h"

OutHelpEchelon::OutHelpEchelon(QWidget* parent)
    : OutHelpParent(parent)
{
    hideRow(lArea, leArea);
    hideRow(lSubtotal, leSubtotal);
    hideRow(lSize, leSize, tbSizeTip);
    hideRow(lCount, leCount, tbCountTip);
    pbPic->show();
    resize(sizeHint());
}

QString OutHelpEchelon::generate()
{
    return generated(WizardText::Output::Echelon);
}
