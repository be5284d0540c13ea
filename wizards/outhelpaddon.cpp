/*
 * Leaves out the area, subtotal and size rows, presets the count to 1 and writes the Addon kind.
 */
#include "outhelpaddon.h"

OutHelpAddon::OutHelpAddon(QWidget* parent)
    : OutHelpParent(parent)
{
    hideRow(lArea, leArea);
    hideRow(lSubtotal, leSubtotal);
    hideRow(lSize, leSize, tbSizeTip);
    leCount->setText(QStringLiteral("1"));
    resize(minimumSizeHint());
}

QString OutHelpAddon::generate()
{
    return generated(WizardText::Output::Addon);
}
