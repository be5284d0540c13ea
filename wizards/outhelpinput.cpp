/*
 * Builds an input command from the prompt, value and variable name, and closes with OK only if
 * WizardText::input() reports no error.
 */
#include "outhelpinput.h"

#include "pinyindb.h"
#include "wizardtext.h"
#include "xinfodlg.h"

OutHelpInput::OutHelpInput(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(leInfo, &QLineEdit::textChanged, this, &OutHelpInput::fillPinyin);
    // setupUi() ran before the connection, so its initial prompt needs this call.
    fillPinyin();
}

QString OutHelpInput::command() const
{
    return WizardText::input(cbNum->isChecked(), leInfo->text(), leValue->text(), lePinyin->text()).text;
}

void OutHelpInput::accept()
{
    const WizardText::Result r
        = WizardText::input(cbNum->isChecked(), leInfo->text(), leValue->text(), lePinyin->text());
    if (!r.ok()) {
        XInfoDlg::information(this, tr("提示"), r.error);
        lePinyin->setFocus();
        return;
    }
    QDialog::accept();
}

void OutHelpInput::fillPinyin()
{
    // Every prompt change replaces the name, even one typed by hand.
    lePinyin->setText(PinyinDb::instance()->toPinyin(leInfo->text()));
}
