#pragma once

#include "ui_systemparamdlg.h"

#include <QDialog>

class QMainWindow;

// The shared parameters, the per-user look and a few per-user choices; offers the database repair.
class SystemParamDlg : public QDialog, public Ui::SystemParamDlg {
    Q_OBJECT
public:
    explicit SystemParamDlg(QWidget* parent = nullptr);

public slots:
    void setAreaPrecision(int index);
    void setMoneyPrecision(int index);
    void setLengthPrecision(int index);
    void repairDatabase();
    void saveMinAreaLimit();
    void showGuessQuantityOnTip();
    void changeStyle();
    void changeFontSize();
    void defaultFontSize();
    void setAutoStockMethod();
    void setReport();
    void save();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadValues();
    void createConnections();

    // The program's main window, whose font size the dialog changes; null for any other parent.
    QMainWindow* mainWindow = nullptr;
};
