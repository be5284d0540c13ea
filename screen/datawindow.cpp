/*
 * Lists the table `bill` and exports the list to a file the user picks. The constructor ties the
 * model to the view and loads it; the export then works from the view, not from a new query. The
 * folder offered for the file comes from the per-user settings and is updated after each export.
 */
#include "datawindow.h"

#include "excelhelper.h"
#include "mysetting.h"
#include "ui_datawindow.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QSqlTableModel>

namespace workshop {

DataWindow::DataWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::DataWindow)
    , model(new QSqlTableModel(this, QSqlDatabase::database()))
{
    ui->setupUi(this);
    model->setTable(QStringLiteral("bill"));
    // Held for reading: an edit would never be written.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    ui->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->view->setModel(model);
    connect(ui->pbExcel, &QPushButton::clicked, this, &DataWindow::toExcel);
    model->select();
}

DataWindow::~DataWindow()
{
    delete ui;
}

QTableView* DataWindow::view() const
{
    return ui->view;
}

void DataWindow::toExcel()
{
    const MySetting settings;
    const QString file = ExcelHelper::askExportFile(this, tr("导出到Excel"), settings.getLastLocation());
    // An empty name means no file was chosen; the stored location stays as it was.
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int dropped = 0;
    const bool written = ExcelHelper::exportView(ui->view, file, true, &dropped);
    // Restored before the message opens, or the dialog would sit under the wait cursor.
    QApplication::restoreOverrideCursor();
    XInfoDlg::information(
        this, tr("提示"), written ? tr("导出数据成功") + ExcelHelper::droppedNotice(dropped) : tr("导出数据失败"));
    // Reached after a failed export too, so the next dialog starts from the last file chosen.
    settings.setLastLocation(file);
}

} // namespace workshop
