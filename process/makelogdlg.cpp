/*
 * Connects the day navigator, the range search and the tool buttons to the log view, which holds
 * the rows and does the filtering and row changes itself. The navigator and the search each
 * replace the view's filter, so the list shows the result of whichever ran last. Reading runs in
 * the background, so code that needs the rows has to wait for them, as the lookup of a step's row
 * does.
 */
#include "makelogdlg.h"

#include "excelhelper.h"
#include "listpages.h"
#include "localsetting.h"
#include "makelogmodel.h"
#include "tdpreviewdialog.h"
#include "xinfodlg.h"
#include "xsqltabelmodel.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrinter>

MakeLogDlg::MakeLogDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // The dates are set before the signals are connected, so filling them in starts no reading of
    // the list.
    deNav->setDate(QDate::currentDate());
    deFrom->setDate(QDate::currentDate().addDays(-3));
    deTo->setDate(QDate::currentDate());
    connect(deNav, &QDateEdit::dateChanged, view, &MakeLogView::filterByDate);
    connect(leKeyword, &QLineEdit::textChanged, this, &MakeLogDlg::search);
    connect(tbSearch, &QToolButton::clicked, this, &MakeLogDlg::search);
    connect(deFrom, &QDateEdit::dateChanged, this, &MakeLogDlg::search);
    connect(deTo, &QDateEdit::dateChanged, this, &MakeLogDlg::search);
    connect(tbNext, &QToolButton::clicked, this, &MakeLogDlg::toNext);
    connect(tbPrev, &QToolButton::clicked, this, &MakeLogDlg::toPrev);
    connect(tbToday, &QToolButton::clicked, this, &MakeLogDlg::today);
    connect(tbExcel, &QToolButton::clicked, this, &MakeLogDlg::toExcel);
    connect(tbPrint, &QToolButton::clicked, this, &MakeLogDlg::print);
    connect(tbDel, &QToolButton::clicked, view, &MakeLogView::del);
    connect(tbUp, &QToolButton::clicked, view, &MakeLogView::up);
    connect(tbDown, &QToolButton::clicked, view, &MakeLogView::down);
    connect(tbBreak, &QToolButton::clicked, view, &MakeLogView::insertBlank);
    connect(view, &MakeLogView::needRefreshStepItemFinishedState, this, &MakeLogDlg::needRefreshStepItem);
}

void MakeLogDlg::refresh()
{
    view->refresh();
}

void MakeLogDlg::showEvent(QShowEvent* event)
{
    view->refresh();
    QDialog::showEvent(event);
}

void MakeLogDlg::search()
{
    view->filterByKeyword(deFrom->date(), deTo->date(), leKeyword->text());
}

void MakeLogDlg::toPrev()
{
    // Only the navigator moves here; its dateChanged signal makes the view filter by the new day.
    deNav->setDate(deNav->date().addDays(-1));
}

void MakeLogDlg::toNext()
{
    deNav->setDate(deNav->date().addDays(1));
}

void MakeLogDlg::today()
{
    deNav->setDate(QDate::currentDate());
    // setDate emits nothing when the navigator already stands on today, for instance while search
    // results are listed, so the day filter is applied here explicitly.
    view->filterByDate(QDate::currentDate());
}

void MakeLogDlg::toExcel()
{
    const QString file = ExcelHelper::askExportFile(this, tr("导出到Excel"), LocalSetting::getLastLocation());
    if (file.isEmpty())
        return;
    // Every listed row, not only those fetched so far.
    XSqlTabelModel::fetchAll(view->model());
    // No return may come between setting and restoring the cursor, as override cursors stack and
    // each needs its own restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int dropped = 0;
    const bool written = ExcelHelper::exportView(view, file, true, &dropped);
    QApplication::restoreOverrideCursor();
    XInfoDlg::information(
        this, tr("提示"), written ? tr("导出数据成功") + ExcelHelper::droppedNotice(dropped) : tr("导出数据失败"));
    LocalSetting::setLastLocation(file);
}

void MakeLogDlg::print()
{
    QPrinter printer(QPrinter::HighResolution);
    auto* preview = new TDPreviewDialog(view, &printer, this);
    preview->setGridStyle(1);
    preview->setHeaderText(windowTitle());
    preview->setWindowFlags(preview->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    preview->exec();
    // Deleted here because its parent would keep it until this window is destroyed, while the
    // printer it points to ends with this function.
    delete preview;
}

void MakeLogDlg::showAssociatedByStepItemId(int stepItemId)
{
    // The record is read straight from the table, since the step may have been logged on a day the
    // list does not show; its assignment day then becomes the filter.
    MakeLogModel log(-1);
    if (!log.loadByStepItemId(stepItemId)) {
        XInfoDlg::information(this, tr("提示"), tr("未找到相应分配记录"));
        return;
    }
    view->filterByDate(log.assign_date);
    // The day's rows come from the list's own thread; the row is looked for once they are in.
    ListPages::whenRead(view->logModel(), this, [this, stepItemId] {
        QAbstractItemModel* model = view->model();
        // Further rows are fetched only once the search has passed those loaded; it ends when
        // fetching brings nothing beyond the current row.
        for (int row = 0; row < model->rowCount() || XSqlTabelModel::fetchAll(model, row) > row; ++row) {
            // Column 17 is the step id in the table's own order, where the row id is column 0.
            // Blank rows read as 0 and match no real step.
            if (model->index(row, 17).data().toInt() == stepItemId) {
                view->activateWindow();
                view->setFocus(Qt::OtherFocusReason);
                view->selectRow(row);
                return;
            }
        }
    });
}
