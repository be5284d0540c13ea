/*
 * Asks for the name of a new report template and, when importing, the file it comes from; the
 * dialog is accepted once the fields it needs are filled.
 */
#include "reportadddlg.h"

#include "reportstore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const char* const requiredMark = "background-color: rgb(255, 176, 178);";
}

ReportAddDlg::ReportAddDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbImport, &QPushButton::clicked, this, &ReportAddDlg::doImport);
    connect(pbOk, &QPushButton::clicked, this, &ReportAddDlg::doOk);
}

void ReportAddDlg::doImport()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("选择模板文件"), QDir::toNativeSeparators(ReportStore::reportsDir()), QStringLiteral("*.xml"));
    if (file.isEmpty())
        return;
    leName->setText(ReportStore::baseName(file));
    leImportFile->setText(file);
    leImportFile->setStyleSheet(QString());
}

// With both fields empty the file is marked first, and the name on the next try.
void ReportAddDlg::doOk()
{
    if (gbImport->isChecked()) {
        if (leImportFile->text().isEmpty()) {
            leImportFile->setStyleSheet(QLatin1String(requiredMark));
            return;
        }
    } else {
        // Takes off a mark left by an earlier try with the import box still checked.
        leImportFile->setStyleSheet(QString());
    }
    if (leName->text().isEmpty()) {
        leName->setFocus();
        leName->setStyleSheet(QLatin1String(requiredMark));
        return;
    }
    accept();
}
