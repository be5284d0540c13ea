/*
 * Puts a prompt and a list of options on a dialog and reports the choice as a position or a text.
 * Both static calls go through ask().
 */
#include "multiselectcmddlg.h"

MultiSelectCmdDlg::MultiSelectCmdDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
}

void MultiSelectCmdDlg::setInfo(const QString& text)
{
    lInfo->setText(text);
}

void MultiSelectCmdDlg::addItems(const QStringList& items)
{
    cbItems->addItems(items);
}

QString MultiSelectCmdDlg::text() const
{
    return cbItems->currentText();
}

int MultiSelectCmdDlg::selectedIndex() const
{
    // The combo box counts from 0 and gives -1 when empty, hence the 1 added.
    return cbItems->currentIndex() + 1;
}

bool MultiSelectCmdDlg::ask(const QStringList& texts)
{
    QStringList options;
    // Positions count the kept options: prompt, A, empty, B leaves A and B, so choosing B gives 2.
    for (const QString& option : texts.mid(1))
        if (!option.isEmpty())
            options << option;
    addItems(options);
    setInfo(texts.value(0));
    return exec() == QDialog::Accepted;
}

int MultiSelectCmdDlg::pickIndex(QWidget* parent, const QStringList& texts)
{
    MultiSelectCmdDlg dlg(parent);
    return dlg.ask(texts) ? dlg.selectedIndex() : 0;
}

QString MultiSelectCmdDlg::pickText(QWidget* parent, const QStringList& texts)
{
    MultiSelectCmdDlg dlg(parent);
    return dlg.ask(texts) ? dlg.text() : QString();
}
