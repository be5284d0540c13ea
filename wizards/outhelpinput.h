#pragma once

#include "ui_outhelpinput.h"

#include <QDialog>

// Writes one input of a number or a text, kept in a variable named after the prompt.
class OutHelpInput : public QDialog, protected Ui::OutHelpInput {
    Q_OBJECT
public:
    explicit OutHelpInput(QWidget* parent = nullptr);

    QString command() const;

public slots:
    // Refuses a variable name the formula could not use, with a message.
    void accept() override;

private slots:
    void fillPinyin();
};
