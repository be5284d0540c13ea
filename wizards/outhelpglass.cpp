/*
 * Leaves out area, subtotal and size, presets a name that cannot be typed over, and writes the
 * Glass kind.
 */
#include "outhelpglass.h"

OutHelpGlass::OutHelpGlass(QWidget* parent)
    : OutHelpParent(parent)
{
    hideRow(lArea, leArea);
    hideRow(lSubtotal, leSubtotal);
    hideRow(lSize, leSize, tbSizeTip);
    leName->setText(tr("玻璃"));
    leName->setReadOnly(true);
    resize(minimumSize());
}

QString OutHelpGlass::generate()
{
    return generated(WizardText::Output::Glass);
}
