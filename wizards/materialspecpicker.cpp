/*
 * Offers the stored specs in a combo box and gives back its current text when accepted. The
 * settings button opens the list dialog, after which the combo box is filled again.
 */
#include "materialspecpicker.h"

#include "materialspecdlg.h"
#include "materialspecmodel.h"

MaterialSpecPicker::MaterialSpecPicker(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    cbSpec->addItems(MaterialSpecModel::specList());
    connect(tbSetting, &QToolButton::clicked, this, &MaterialSpecPicker::specSetting);
}

void MaterialSpecPicker::setTip(const QString& tip)
{
    if (!tip.isEmpty())
        lInfo->setText(tip);
}

QString MaterialSpecPicker::spec() const
{
    return cbSpec->currentText();
}

QString MaterialSpecPicker::pick(QWidget* parent, const QString& tip, bool* accepted)
{
    MaterialSpecPicker picker(parent);
    picker.setTip(tip);
    const bool ok = picker.exec() == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    return ok ? picker.spec() : QString();
}

void MaterialSpecPicker::updateSpec()
{
    // The old entries go first, as addItems() would append the new list to them; the current
    // choice is dropped with them.
    cbSpec->clear();
    cbSpec->addItems(MaterialSpecModel::specList());
}

void MaterialSpecPicker::specSetting()
{
    MaterialSpecDlg dlg(this);
    dlg.exec();
    // The list dialog stores every change at once, however it ends.
    updateSpec();
}
