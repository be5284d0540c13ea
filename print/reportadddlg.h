#pragma once

#include "ui_reportadddlg.h"

#include <QDialog>

// Names a new report template: either a file imported from outside or a copy of the standard template.
class ReportAddDlg : public QDialog, public Ui::ReportAddDlg {
    Q_OBJECT
public:
    explicit ReportAddDlg(QWidget* parent = nullptr);

    bool isImport() const { return gbImport->isChecked(); }
    QString importFile() const { return leImportFile->text(); }
    QString reportName() const { return leName->text(); }

private slots:
    void doImport();
    void doOk();
};
