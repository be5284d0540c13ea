/*
 * Fills a combo box from the color table and gives back its current text when the dialog is
 * accepted. The settings button opens the inventory settings reduced to colours, and accepting
 * them reads the list again.
 */
#include "materialcolorpicker.h"

#include "recordsql.h"

#include "inventorysetting.h"

MaterialColorPicker::MaterialColorPicker(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    fillColors();
    connect(tbSetting, &QToolButton::clicked, this, &MaterialColorPicker::colorSetting);
}

void MaterialColorPicker::fillColors()
{
    // addItems() appends, so without clearing a second fill would show the colours twice.
    cbColor->clear();
    cbColor->addItems(RecordSql::column(QStringLiteral("SELECT `color` FROM `color`")));
}

void MaterialColorPicker::setTip(const QString& tip)
{
    if (!tip.isEmpty())
        lInfo->setText(tip);
}

QString MaterialColorPicker::color() const
{
    return cbColor->currentText();
}

QString MaterialColorPicker::pick(QWidget* parent, const QString& tip, bool* accepted)
{
    MaterialColorPicker picker(parent);
    picker.setTip(tip);
    const bool ok = picker.exec() == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    return ok ? picker.color() : QString();
}

void MaterialColorPicker::colorSetting()
{
    InventorySetting setting(this);
    setting.showColorOnly();
    if (setting.exec() == QDialog::Accepted)
        fillColors();
}
