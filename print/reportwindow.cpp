/*
 * Runs the chosen template through the report engine and shows, prints, exports or faxes what
 * comes out. A selection in the panel leads to renderReport(), which starts the run and returns;
 * the engine's finished signal brings control to reportFinished(), which fills the preview or says
 * why there is nothing. The output commands work on the engine's latest output and refuse when
 * there is none. The wait cursor and the progress dialog span the two halves of a run, so whatever
 * starts or ends a run must keep them paired.
 */
#include "reportwindow.h"

#include "dbconfig.h"
#include "faxhandover.h"
#include "pdfpreviewdlg.h"
#include "printspool.h"
#include "programdir.h"
#include "progressjob.h"
#include "reportaccount.h"
#include "reportselectpanel.h"
#include "reportstore.h"
#include "version.h"
#include "xerrordlg.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTemporaryFile>

ReportWindow::ReportWindow(const QString& connectionName, QWidget* parent)
    : ReportWizard(parent)
{
    // Has to come first: the tool bars, actions, preview and status bar used below are created
    // here.
    setupUi(this);
    // The print tool bar stands before the one with the HTML export.
    removeToolBar(tbPrint);
    insertToolBar(tbOutput, tbPrint);
    // removeToolBar() hides the bar, and inserting it again does not show it.
    tbPrint->show();
    setWindowTitle(tr("%1报表 %2 预览").arg(QString::fromUtf8(Version::productTitle), QLatin1String(Version::number)));
    panel = new ReportSelectPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, panel);
    // The fax module's status button when it is installed, a plain one otherwise.
    fax = FaxHandOver::createButton(this);
    // A button exists either way, so the status bar and the click connection need no test; only
    // the fax action depends on the module.
    faxMessageBox = fax ? fax->button() : new QPushButton(this);
    faxMessageBox->setObjectName(QStringLiteral("faxMessageBox"));
    faxMessageBox->setMinimumSize(600, 30);
    statusbar->addPermanentWidget(faxMessageBox, 1);
    actionFax->setEnabled(fax != nullptr);
    report.setConnectionName(connectionName);

    connect(panel, &ReportSelectPanel::selected, this, &ReportWindow::renderReport);
    connect(actionEdit, &QAction::triggered, panel, &ReportSelectPanel::editReport);
    connect(actionAbout, &QAction::triggered, this, &ReportWindow::aboutMyReport);
    connect(actionPrint, &QAction::triggered, this, &ReportWindow::printReport);
    connect(actionPreview, &QAction::triggered, this, &ReportWindow::printPrivew);
    connect(actionHtml, &QAction::triggered, this, &ReportWindow::printToHtml);
    connect(actionFax, &QAction::triggered, this, &ReportWindow::sendFax);
    connect(actionSwitch, &QAction::triggered, this, &ReportWizard::sSwitch);
    connect(actionClose, &QAction::triggered, this, &QWidget::close);
    connect(actionContinuous, &QAction::toggled, preview, &ReportPreview::setContinuous);
    connect(faxMessageBox, &QPushButton::clicked, this, &ReportWizard::sShowFaxWindow);
    connect(&report, &ReportEngine::finished, this, &ReportWindow::reportFinished);

    // The templates' queries run on a connection of their own, logged in with the account that reads the
    // business tables only; a render without it says the connection is not open.
    if (!QSqlDatabase::contains(connectionName)) {
        // Reached only when the name is not registered yet, so a second window given the same
        // connection name uses the existing connection without logging in again.
        DbConfig config;
        config.load();
        ReportAccount::connect(connectionName, config.dbuser, config.dbpwd);
    }
    // A caller without item models is offered the templates that need none.
    panel->list->setAvailableModels(itemModelNames);
    reportFile = panel->currentReportFile();
    actionContinuous->setChecked(true);
    // toggled is emitted only on a change, so an action that was checked already would not reach
    // the preview; the direct call settles the mode in both cases.
    preview->setContinuous(true);
}

ReportWindow::~ReportWindow()
{
    // The override cursor belongs to the whole application. If the window goes during a run,
    // reportFinished() will not take it back, and the wait cursor would stay over every other
    // window.
    if (report.isRunning())
        QApplication::restoreOverrideCursor();
}

void ReportWindow::setFaxHandOver(FaxHandOver* handOver)
{
    // Replaces the module and switches the action; the status bar keeps the button made in the
    // constructor. Null turns faxing off.
    fax = handOver;
    actionFax->setEnabled(fax != nullptr);
}

void ReportWindow::addItemModel(QAbstractItemModel* model, const QString& name)
{
    // The name must reach both sides: the engine, which is to fill the bands, and the list, which
    // offers only templates whose models are all known. Each call widens the offer.
    report.addItemModel(model, name);
    itemModelNames << name;
    panel->list->setAvailableModels(itemModelNames);
}

void ReportWindow::setSubject(const QString& subject)
{
    panel->list->setSubject(subject);
}

bool ReportWindow::offersTemplates() const
{
    return panel->list->offersAny();
}

// Starts a run and returns before it is done. Without a usable template file nothing changes, and
// the last output stays on show.
void ReportWindow::renderReport()
{
    reportFile = panel->currentReportFile();
    if (reportFile.isEmpty())
        return;
    // One cursor per run: picking another template during a run must not push a second one,
    // because reportFinished() takes back just one.
    if (!report.isRunning())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    report.reset();
    report.setReportFile(reportFile);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        report.addParameter(it.key(), it.value());
    // The run goes off this thread; one that takes a while shows this, with a way to stop it.
    if (!progress) {
        // A dialog left from a run still going is used again, so its cancel signal is connected
        // once.
        progress = runningDialog(this);
        connect(progress, &QProgressDialog::canceled, &report, &ReportEngine::cancel);
    }
    report.startReport();
}

void ReportWindow::reportFinished()
{
    // The dialog and cursor go before any message is shown, so the user does not answer under a
    // wait cursor. The pointer is cleared so that the next run makes a new dialog.
    endProgressDialog(progress);
    progress = nullptr;
    QApplication::restoreOverrideCursor();
    // Tested before the error, so a run the user stopped does not lead to the offer to edit the
    // template.
    if (report.stopped()) {
        preview->setOutput(nullptr);
        XInfoDlg::information(this, tr("提示"), tr("报表已停止"));
        return;
    }
    if (report.hasError()) {
        // The old pages are taken down, so that they cannot be mistaken for the result of the
        // failed template.
        preview->setOutput(nullptr);
        XErrorDlg dialog(this);
        dialog.setDetail(report.lastErrorMsg());
        dialog.setText(tr("报表模板错误，是否编辑模板，修改错误"));
        if (dialog.ask())
            panel->editReport();
        return;
    }
    preview->setOutput(report.sharedOutput());
    scrollArea->horizontalScrollBar()->setValue(0);
    scrollArea->verticalScrollBar()->setValue(0);
}

void ReportWindow::doPrinted()
{
    // The log name comes from the file name: "reports/std.xml" is reported as "std".
    emit printed(ReportStore::baseName(reportFile));
}

// True only when the spooler accepted the job; printReport() relies on this before it calls
// doPrinted().
bool ReportWindow::print(QPrinter* printer)
{
    if (!report.output()) {
        XInfoDlg::information(this, tr("打印"), tr("没有可打印的报表"));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // The print queue shows the job by the report's name.
    printer->setDocName(ReportStore::baseName(reportFile));
    const bool ok = PrintSpool::printPdf(printer, report.output()->toPdf(), &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        XInfoDlg::information(this, tr("打印"), tr("打印失败: %1").arg(error));
    return ok;
}

void ReportWindow::printReport()
{
    if (!report.output()) {
        XInfoDlg::information(this, tr("打印"), tr("没有可打印的报表"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The dialog opens with the report's own paper and margins, which the user may still change
    // there.
    printer.setPageLayout(report.output()->pageLayout());
    QPrintDialog dialog(&printer, this);
    // Only a print the user accepted and that reached the printer counts in the print log.
    if (dialog.exec() == QDialog::Accepted && print(&printer))
        doPrinted();
}

void ReportWindow::printPrivew()
{
    if (!report.output()) {
        XInfoDlg::information(this, tr("打印预览"), tr("没有可打印的报表"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray pdf = report.output()->toPdf();
    QApplication::restoreOverrideCursor();
    PdfPreviewDlg dialog(pdf, this);
    // Printing from the preview takes the same road as the print command, with its dialog and its
    // printed signal, and makes the PDF again from the current output.
    connect(&dialog, &PdfPreviewDlg::printRequested, this, &ReportWindow::printReport);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

bool ReportWindow::exportHtml(const QString& fileName)
{
    if (!report.output()) {
        XInfoDlg::information(this, tr("导出"), tr("没有可导出的报表"));
        return false;
    }
    // QSaveFile writes beside the target and replaces it only on commit(). A failed open, a short
    // write or a failed commit therefore leaves an existing file as it was.
    QSaveFile file(fileName);
    const QByteArray bytes = report.output()->toHtml().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        XInfoDlg::information(this, tr("导出"), tr("无法写入文件 %1").arg(fileName));
        return false;
    }
    return true;
}

void ReportWindow::printToHtml()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("文件"),
        QDir::current().filePath(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))), tr("文件 (*.html)"));
    // A cancelled dialog writes nothing.
    if (fileName.isEmpty())
        return;
    // The result is not needed here, since exportHtml() shows its own message on failure.
    exportHtml(fileName);
}

void ReportWindow::sendFax()
{
    if (!fax)
        return;
    if (!report.output()) {
        XInfoDlg::information(this, tr("传真"), tr("没有可传真的报表"));
        return;
    }
    // Reports keep no print counts: nothing waits for the fax module to take the file.
    fax->sendPdf(
        this, faxNumber, [this] { return report.output()->toPdf(); }, nullptr);
}

void ReportWindow::aboutMyReport()
{
    QMessageBox::about(this, tr("关于"),
        tr("报表预览") + QLatin1Char('\n') + QString::fromUtf8(Version::productTitle) + QLatin1Char(' ')
            + QLatin1String(Version::number) + QLatin1Char('\n') + QLatin1String(Version::webAddress));
}

// Qt also sends this event when the window is minimised, so hidden() does not mean closed and can
// come more than once.
void ReportWindow::hideEvent(QHideEvent* event)
{
    ReportWizard::hideEvent(event);
    emit hided();
}
