#include "xtableview.h"

#include "excelhelper.h"
#include "localsetting.h"
#include "moneydelegate.h"
#include "progressjob.h"
#include "sharedicon.h"
#include "tablegrid.h"
#include "tdpreviewdialog.h"
#include "xheaderview.h"
#include "xinfodlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>

XTableView::XTableView(QWidget* parent)
    : QTableView(parent)
    , header(new XHeaderView(this))
    , printAct(new QAction(tr("打印(&P)..."), this))
    , exportAct(new QAction(SharedIcon::get(QStringLiteral(":/image/excel.png")), tr("导出Excel"), this))
{
    setHorizontalHeader(header);
    // A row is one line high: a text wider than its cell shows as that line, elided, and is drawn as a line
    // (LineCell), never wrapped into lines the row cannot show and then elided, a paragraph layout per cell.
    setWordWrap(false);
    // Money and numbers as people read them until a view gives a delegate of its own: the plain one
    // writes "1.23457E+06".
    MoneyDelegate::install(this);
    TableGrid::install(this);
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
    reread([this] {
        if (auto* table = qobject_cast<QSqlTableModel*>(model()))
            table->select();
    });
}

void XTableView::reread(const std::function<void()>& read)
{
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    read();
    if (auto* table = qobject_cast<QSqlTableModel*>(model())) {
        // The model fetches its rows in batches; bring in enough of them to scroll back.
        const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
        const int visibleRows = viewport()->height() / rowHeight + 1;
        const int wanted
            = verticalScrollMode() == ScrollPerItem ? y + visibleRows : (y + viewport()->height()) / rowHeight + 1;
        XSqlTabelModel::fetchAll(table, wanted);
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

namespace {
// Reaches the statement a table model selects its rows with.
struct SelectStatement : QSqlTableModel {
    static QString of(const QSqlTableModel* model) { return (model->*(&SelectStatement::selectStatement))(); }
};
} // namespace

void XTableView::toExcel()
{
    const QString fileName = ExcelHelper::askExportFile(this, tr("导出到Excel"), LocalSetting::getLastLocation());
    if (fileName.isEmpty())
        return;
    bool ok = false;
    int dropped = 0;
    auto* table = qobject_cast<QSqlTableModel*>(model());
    const bool selected = selectionModel() && selectionModel()->hasSelection();
    if (table && !selected && !table->isDirty()) {
        // A whole list may be long: it is read again from the server on a thread of its own,
        // with the same statement, while a progress dialog keeps the window alive. The lists'
        // models show their table's values as they are.
        QList<int> columns;
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (!isColumnHidden(c)) {
                columns << c;
                const QVariant caption = table->headerData(c, Qt::Horizontal);
                headers << (caption.isNull() ? QString() : caption.toString());
            }
        }
        const QString statement = SelectStatement::of(table);
        const qint64 total = qMax<qint64>(XSqlTabelModel::matchingRows(table), 1);
        ok = !statement.isEmpty()
            && runWithConnection(this, tr("正在导出数据..."), [&](QSqlDatabase& db, const ProgressReport& progress) {
                   QSqlQuery query(db);
                   query.setForwardOnly(true);
                   query.exec(statement);
                   return ExcelHelper::exportQuery(
                       query, columns, headers, fileName,
                       [&](int written) { progress(int(qMin<qint64>(99, written * 100 / total))); }, &dropped);
               });
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = ExcelHelper::exportView(this, fileName, true, &dropped);
        QApplication::restoreOverrideCursor();
    }
    XInfoDlg::information(
        this, tr("提示"), ok ? tr("导出数据成功") + ExcelHelper::droppedNotice(dropped) : tr("导出数据失败"));
    LocalSetting::setLastLocation(fileName);
}
