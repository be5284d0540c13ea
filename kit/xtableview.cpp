#include "xtableview.h"

#include "excelhelper.h"
#include "localsetting.h"
#include "tdpreviewdialog.h"
#include "xheaderview.h"
#include "xinfodlg.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QSqlTableModel>

XTableView::XTableView(QWidget* parent)
    : QTableView(parent)
    , header(new XHeaderView(this))
    , printAct(new QAction(tr("打印(&P)..."), this))
    , exportAct(new QAction(QIcon(QStringLiteral(":/image/excel.png")), tr("导出Excel"), this))
{
    setHorizontalHeader(header);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(printAct, &QAction::triggered, this, &XTableView::print);
    connect(exportAct, &QAction::triggered, this, &XTableView::toExcel);
    connect(header, &XHeaderView::columnStateChanged, this, &XTableView::remberColumnState);
    // Designer forms name the view after building it; the stored columns belong to the final name.
    connect(this, &QObject::objectNameChanged, this, &XTableView::restoreColumnState);
    // A model given before its table is selected has no columns yet; hide them once they come.
    connect(header, &QHeaderView::sectionCountChanged, this, [this](int oldCount, int newCount) {
        if (oldCount == 0 && newCount > 0)
            restoreColumnState();
    });
}

void XTableView::setHeaderRenamable(bool on)
{
    header->setRenamable(on);
}

void XTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    restoreColumnState();
}

void XTableView::restoreColumnState()
{
    if (model())
        LocalSetting::restoreHiddenColumns(this);
}

void XTableView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(printAct);
    menu.exec(event->globalPos());
}

void XTableView::remberColumnState()
{
    LocalSetting::saveHiddenColumns(this);
}

void XTableView::refresh()
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    if (auto* table = qobject_cast<QSqlTableModel*>(model())) {
        table->select();
        // The model fetches its rows in batches; bring in enough of them to scroll back.
        const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
        const int visibleRows = viewport()->height() / rowHeight + 1;
        const int wanted
            = verticalScrollMode() == ScrollPerItem ? y + visibleRows : (y + viewport()->height()) / rowHeight + 1;
        while (table->rowCount() <= wanted && table->canFetchMore())
            table->fetchMore();
        updateGeometries();
    }
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    emit refreshed();
}

void XTableView::print()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPrinter printer(QPrinter::HighResolution);
    auto* preview = new TDPreviewDialog(this, &printer, this);
    QApplication::restoreOverrideCursor();
    preview->setGridMode(TDPreviewDialog::NormalGrid);
    preview->setHeaderText(windowTitle());
    preview->setWindowFlags(preview->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    preview->exec();
    delete preview;
}

void XTableView::toExcel()
{
    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("导出到Excel"), LocalSetting::getLastLocation(), tr("Excel文件(*.xls)"));
    if (fileName.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ExcelHelper::exportView(this, fileName, true);
    QApplication::restoreOverrideCursor();
    XInfoDlg::information(this, tr("提示"), ok ? tr("导出数据成功") : tr("导出数据失败"));
    LocalSetting::setLastLocation(fileName);
}
