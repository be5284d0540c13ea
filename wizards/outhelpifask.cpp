/*
 * Turns a prompt and two answer texts into one command, and resets a field's style when its text
 * changes.
 */
#include "outhelpifask.h"

#include "wizardtext.h"

OutHelpIfAsk::OutHelpIfAsk(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(leYes, &QLineEdit::textEdited, this, &OutHelpIfAsk::clearStyle);
    connect(leNo, &QLineEdit::textEdited, this, &OutHelpIfAsk::clearStyle);
    connect(leInfo, &QLineEdit::textChanged, this, &OutHelpIfAsk::clearStyle);
}

QString OutHelpIfAsk::command() const
{
    return WizardText::ifAsk(leInfo->text(), leYes->text(), leNo->text());
}

void OutHelpIfAsk::clearStyle()
{
    // sender() is the field whose signal called this slot; a direct call has none and does
    // nothing.
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit)
        return;
    if (auto* own = findChild<QLineEdit*>(edit->objectName()))
        own->setStyleSheet(QString());
}
