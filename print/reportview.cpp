/*
 * Shows the stored templates as a list and carries out the user's commands on them. The rows come
 * from a ReportModel; changes to a template go through ReportStore, after which adding, renaming
 * and deleting read the table again. Each model reset runs the filter, which hides the rows that
 * do not fit the caller's subject and item models, so the rest of the class has to reckon with
 * hidden rows. A left click emits selected() with the current name, and the owner does the
 * rendering.
 */
#include "reportview.h"

#include "privilegecheck.h"
#include "programdir.h"
#include "reportadddlg.h"
#include "reportmodel.h"
#include "reportstore.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUrl>

namespace {
// Reading and printing a template stay open to everyone; changing the shared ones takes this.
const char* const privManage = "报表->管理模板";
}

ReportView::ReportView(QWidget* parent)
    : QTableView(parent)
    , model(new ReportModel(this))
{
    setModel(model);
    // This first reading comes before the connection below, so it hides nothing; filtering starts
    // with setSubject(), setAvailableModels() or the next reset.
    model->select();
    // Every new reading of the table is offered as the caller's models allow.
    connect(model, &QAbstractItemModel::modelReset, this, &ReportView::offerFillable);
    hideColumn(ReportModel::ColId);
    hideColumn(ReportModel::ColScript);
    hideColumn(ReportModel::ColContent);
    browseAction = new QAction(tr("浏览模板(&B)"), this);
    renameAction = new QAction(tr("重命名(&R)"), this);
    downloadAction = new QAction(QIcon(QStringLiteral(":/images/down.png")), tr("下载模板(&D)"), this);
    uploadAction = new QAction(QIcon(QStringLiteral(":/images/up.png")), tr("上传模板(&U)"), this);
    // Names are not edited in place, because a rename has to change the row and the local file
    // together, which rename() leaves to ReportStore.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    setColumnWidth(ReportModel::ColName, 300);
    connect(browseAction, &QAction::triggered, this, &ReportView::viewFile);
    connect(renameAction, &QAction::triggered, this, &ReportView::rename);
    connect(downloadAction, &QAction::triggered, this, &ReportView::download);
    connect(uploadAction, &QAction::triggered, this, &ReportView::upload);
}

// Editors still running end with the list. Each is killed, not asked to close, and given up to a
// second to go before QObject deletes the process objects as children of this view.
ReportView::~ReportView()
{
    for (QProcess* p : std::as_const(designerProcesses)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(1000);
        }
    }
}

// The commands that add, delete, rename, upload and download call this before they show any dialog
// and stop on false; the refusal has then already been shown.
bool ReportView::mayManage()
{
    return checkPrivilege(this, QString::fromUtf8(privManage), tr("您没有管理报表模板的权限"));
}

// Gives -1 when no row is current, which callers test as "below zero". The id column is hidden in
// the view but still readable through the model.
int ReportView::currentId() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? model->index(current.row(), ReportModel::ColId).data().toInt() : -1;
}

QString ReportView::currentReportName() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? model->index(current.row(), ReportModel::ColName).data().toString() : QString();
}

QString ReportView::currentReportFile()
{
    if (!currentIndex().isValid())
        return QString();
    const QString name = currentReportName();
    const QString path = reportFilePath(name);
    if (path.isEmpty())
        return QString();
    // Only a missing file is fetched, so local changes to an existing one survive. The path is
    // returned whether or not the fetch worked, so a caller must still cope with a file that is
    // not there.
    if (!QFile::exists(path))
        downloadReport(name, false);
    return path;
}

QStringList ReportView::selectedReportNames() const
{
    QStringList names;
    for (const QModelIndex& index : selectionModel()->selectedRows(ReportModel::ColName))
        names << index.data().toString();
    return names;
}

// Passes over hidden rows, so a template that is not offered cannot become current this way, and
// false can also mean "stored but hidden". The name must match exactly, case included.
bool ReportView::selectReport(const QString& name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!isRowHidden(row) && model->index(row, ReportModel::ColName).data().toString() == name) {
            setCurrentIndex(model->index(row, ReportModel::ColName));
            return true;
        }
    }
    return false;
}

bool ReportView::offersAny() const
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (!isRowHidden(row))
            return true;
    return false;
}

QStringList ReportView::modelsNamed(const QString& templateText)
{
    // Looks only inside a band's opening tag and only at double-quoted values. Two bands with
    // model="items" and one with no model give the single name "items".
    static const QRegularExpression band(QStringLiteral("<band\\b[^>]*\\bmodel\\s*=\\s*\"([^\"]*)\""));
    QStringList names;
    for (QRegularExpressionMatchIterator it = band.globalMatch(templateText); it.hasNext();)
        names << it.next().captured(1);
    names.removeDuplicates();
    return names;
}

void ReportView::setAvailableModels(const QStringList& names)
{
    // From here on the optional holds a value, even for an empty list: a caller with no item
    // models then loses every template that names one, whereas an unset optional checks no models
    // at all.
    availableModels = names;
    offerFillable();
}

void ReportView::setSubject(const QString& what)
{
    subject = what;
    offerFillable();
}

QString ReportView::standardReport() const
{
    // Only "order" has a standard template under another name, "std"; for "sale" the template is
    // "sale" itself.
    return subject == QLatin1String("order") ? QStringLiteral("std") : subject;
}

// Decides for each row anew whether it is shown: the template's subject must equal the caller's,
// and each model its bands name must be available. With only "items" available, a template naming
// "items" and "totals" is hidden.
void ReportView::offerFillable()
{
    for (int row = 0; row < model->rowCount(); ++row) {
        // The run reads the local file where there is one, else the table's text.
        const QString name = model->index(row, ReportModel::ColName).data().toString();
        const QString path = reportFilePath(name);
        QFile local(path);
        const QString text = !path.isEmpty() && local.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(local.readAll())
            : model->index(row, ReportModel::ColContent).data().toString();
        bool fillable = ReportStore::subjectOf(text) == subject;
        if (availableModels) {
            for (const QString& needed : modelsNamed(text))
                fillable = fillable && availableModels->contains(needed);
        }
        setRowHidden(row, !fillable);
    }
    // A hidden row must not stay current, or currentReportFile(), rename() and del() would go on
    // working on a template the user no longer sees.
    if (currentIndex().isValid() && isRowHidden(currentIndex().row()))
        setCurrentIndex(QModelIndex());
}

void ReportView::doSelected()
{
    if (currentIndex().isValid())
        emit selected(currentReportName());
}

// Emits on release, when the press has already set the current row. Clicking the row that is
// current emits again, so the same template can be rendered afresh; the right button is left to
// the context menu.
void ReportView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        doSelected();
    QTableView::mouseReleaseEvent(event);
}

void ReportView::contextMenuEvent(QContextMenuEvent* event)
{
    const bool any = !selectedIndexes().isEmpty();
    for (QAction* a : { renameAction, browseAction, downloadAction, uploadAction })
        a->setEnabled(any);
    QMenu menu(this);
    menu.addAction(renameAction);
    menu.addSeparator();
    menu.addAction(browseAction);
    menu.addSeparator();
    menu.addAction(downloadAction);
    menu.addAction(uploadAction);
    menu.exec(event->globalPos());
}

// Reading the table resets the model, which runs the filter again and drops the current row and
// the scroll position. The position is put back here; the current row is not, so add() and
// rename() call selectReport() afterwards.
void ReportView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void ReportView::add()
{
    if (!mayManage())
        return;
    ReportAddDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.reportName();
    // Asked early for a plain answer. The store can still answer Exists below, when the name is
    // taken between this check and the insert.
    if (reportExists(name)) {
        XInfoDlg::information(this, tr("提示"), tr("报表已经存在"));
        return;
    }
    const QString nameError = ReportStore::nameError(name);
    if (!nameError.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), nameError);
        return;
    }
    // A new template starts as a copy: of the file the user chose to import, or of the local
    // standard template for this list's subject. That standard file is not fetched here, so its
    // absence ends in NoFile.
    const QString source = dialog.isImport() ? dialog.importFile() : reportFilePath(standardReport());
    switch (ReportStore::add(name, source, nullptr, subject)) {
    case ReportStore::Ok:
        refresh();
        selectReport(name);
        return;
    case ReportStore::Exists:
        XInfoDlg::information(this, tr("提示"), tr("报表已经存在"));
        return;
    case ReportStore::NoFile:
        XInfoDlg::information(this, tr("错误"), tr("未找到标准模板文件"));
        XInfoDlg::information(this, tr("提示"), tr("保存失败"));
        return;
    default:
        XInfoDlg::information(this, tr("提示"), tr("保存失败") + QLatin1Char('\n') + ReportStore::lastError());
        return;
    }
}

void ReportView::edit()
{
    // The editor runs on its own; the list only ends it when it goes itself.
    auto* process = new QProcess(this);
    // Each call starts another editor, and a finished one stays in the list, so users of
    // designers() have to look at the state of each process. With no current file the editor
    // starts without an argument.
    designerProcesses << process;
    const QString file = currentReportFile();
    process->start(
        programDir() + QStringLiteral("/VelDesigner"), file.isEmpty() ? QStringList() : QStringList { file });
}

void ReportView::viewFile()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ReportStore::reportsDir()));
}

void ReportView::del()
{
    if (!mayManage())
        return;
    if (XQuestionDlg(tr("确定要删除报表吗?"), this).declined())
        return;
    const int id = currentId();
    if (id < 0)
        return;
    if (ReportStore::remove(id) != ReportStore::Ok)
        XInfoDlg::information(this, tr("提示"), tr("删除失败") + QLatin1Char('\n') + ReportStore::lastError());
    // Read again even after a failure, so the list shows what the table holds now.
    refresh();
}

void ReportView::rename()
{
    if (!mayManage())
        return;
    const QString current = currentReportName();
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("新报表名"), tr("报表名称"), QLineEdit::Normal, current, &ok);
    // Cancelling, an empty or unchanged name and a missing current row all end here without a
    // message.
    if (!ok || name.isEmpty() || name == current || currentId() < 0)
        return;
    const QString nameError = ReportStore::nameError(name);
    if (!nameError.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), nameError);
        return;
    }
    switch (ReportStore::rename(currentId(), name)) {
    case ReportStore::Ok:
        refresh();
        selectReport(name);
        return;
    case ReportStore::Exists:
        XInfoDlg::information(this, tr("提示"), tr("报表已经存在"));
        return;
    default:
        XInfoDlg::information(this, tr("提示"), tr("重命名失败") + QLatin1Char('\n') + ReportStore::lastError());
        return;
    }
}

// Stops at the first template that fails; those before it are already in the table and stay there.
// uploadReport() has then shown the reason, and the success message appears only when all went
// through.
void ReportView::upload()
{
    if (!mayManage())
        return;
    const QStringList names = selectedReportNames();
    if (names.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请先选择要上传的模板"));
        return;
    }
    if (XQuestionDlg(tr("上传到服务器,将覆盖原有模板,是否继续?"), this).declined())
        return;
    for (const QString& name : names)
        if (!uploadReport(name))
            return;
    XInfoDlg::information(this, tr("提示"), tr("上传成功"));
}

void ReportView::download()
{
    if (!mayManage())
        return;
    const QStringList names = selectedReportNames();
    if (names.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请先选择要下载的模板"));
        return;
    }
    if (XQuestionDlg(tr("下载后,将覆盖本地报表文件,是否继续?"), this).declined())
        return;
    // Unlike upload(), one failure does not stop the rest. lastError() keeps only the latest
    // failure, so its text is taken at once and all of them are shown together at the end; success
    // is silent.
    QStringList failed;
    for (const QString& name : names)
        if (!downloadReport(name, true))
            failed << name + QStringLiteral(": ") + ReportStore::lastError();
    if (!failed.isEmpty())
        XInfoDlg::information(this, tr("提示"), tr("下载失败") + QLatin1Char('\n') + failed.join(QLatin1Char('\n')));
}

bool ReportView::downloadReport(const QString& name, bool overwrite)
{
    return ReportStore::download(name, overwrite) == ReportStore::Ok;
}

bool ReportView::uploadReport(const QString& name)
{
    const ReportStore::Result result = ReportStore::upload(name);
    if (result == ReportStore::Ok)
        return true;
    // The messages add up: a missing file shows three in turn (not found, unusable, upload failed
    // with the reason), an empty one the last two, and any other failure only the last.
    if (result == ReportStore::NoFile)
        XInfoDlg::information(this, tr("错误"), tr("未找到标准模板文件"));
    if (result == ReportStore::NoFile || result == ReportStore::EmptyFile)
        XInfoDlg::information(this, tr("提示"), tr("本地模板格式有误,不能上传"));
    XInfoDlg::information(
        this, tr("提示"), tr("上传失败") + QLatin1Char('\n') + name + QStringLiteral(": ") + ReportStore::lastError());
    return false;
}

QString ReportView::reportFilePath(const QString& name)
{
    return ReportStore::reportFilePath(name);
}

bool ReportView::reportExists(const QString& name)
{
    return ReportModel::idByName(name) >= 0;
}

// A file without text also gives an empty string, so the result alone does not tell it from a
// failure; only the failure shows a message.
QString ReportView::readFile(const QString& path)
{
    QString text;
    if (!ReportStore::readFile(path, &text)) {
        XInfoDlg::information(this, tr("错误"), tr("未找到标准模板文件"));
        return QString();
    }
    return text;
}
