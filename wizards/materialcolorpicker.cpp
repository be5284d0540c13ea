#include "materialcolorpicker.h"

#include "listsql.h"

#ifdef QUARN_WITH_COLOR_SETTING
#include "inventorysetting.h"
#endif

MaterialColorPicker::MaterialColorPicker(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    fillColors();
    connect(tbSetting, &QToolButton::clicked, this, &MaterialColorPicker::colorSetting);
#ifndef QUARN_WITH_COLOR_SETTING
    // The stock module has no colour list editor yet.
    tbSetting->setEnabled(false);
#endif
}

void MaterialColorPicker::fillColors()
{
    cbColor->clear();
    cbColor->addItems(ListSql::column(QStringLiteral("SELECT `color` FROM `color`")));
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
#ifdef QUARN_WITH_COLOR_SETTING
    InventorySetting setting(this);
    setting.showColorOnly();
    if (setting.exec() == QDialog::Accepted)
        fillColors();
#endif
}
