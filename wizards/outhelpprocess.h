#pragma once

#include "ui_outhelpprocess.h"

#include <QDialog>
#include <QStringList>

// Writes the production steps of a design, chosen in order from the defined steps.
class OutHelpProcess : public QDialog, protected Ui::OutHelpProcess {
    Q_OBJECT
public:
    explicit OutHelpProcess(QWidget* parent = nullptr);

    QString command() const;
    QStringList neededSteps() const;

private slots:
    void pushStep();
    void popStep();
    void changePushState();
    void changePopState();
    void stepSetting();

private:
    void loadSteps();
    void fitColumns();
    static void moveCurrent(QTreeWidget* from, QTreeWidget* to);

    int columnCount = 0;
};
