#pragma once

#include "ui_multiselectcmddlg.h"

#include <QDialog>
#include <QStringList>

// Asks a running formula's user to choose one of the options the formula gives.
class MultiSelectCmdDlg : public QDialog, protected Ui::MultiSelectCmdDlg {
    Q_OBJECT
public:
    explicit MultiSelectCmdDlg(QWidget* parent = nullptr);

    void setInfo(const QString& text);
    void addItems(const QStringList& items);
    QString text() const;
    // The chosen option counted from 1; 0 with no options.
    int selectedIndex() const;

    // One question: texts holds the prompt, then the options; empty options are left out.
    // Gives the position of the chosen option counted from 1, or 0 when the user closed the dialog.
    static int pickIndex(QWidget* parent, const QStringList& texts);
    // The same giving the chosen option's text, or an empty text.
    static QString pickText(QWidget* parent, const QStringList& texts);

private:
    // Runs the dialog for the prompt and options of texts; true when accepted.
    bool ask(const QStringList& texts);
};
