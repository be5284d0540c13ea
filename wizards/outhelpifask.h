#pragma once

#include "ui_outhelpifask.h"

#include <QDialog>

// Writes a yes/no question with one statement for each answer.
class OutHelpIfAsk : public QDialog, protected Ui::OutHelpIfAsk {
    Q_OBJECT
public:
    explicit OutHelpIfAsk(QWidget* parent = nullptr);

    QString command() const;

private slots:
    void clearStyle();
};
