/*
 * Runs a dock that pairs a list of documents with the lines of its current row. bind has to come
 * before the slots and showEvent, which work through the widgets it stores. A new date filters the
 * list, and a new current row makes showStockInDetail read that document's lines from the table
 * that lineTable names.
 */
#include "stockrecordpanel.h"

#include "stockdocumentview.h"
#include "listpages.h"
#include "stocklinetable.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLayout>
#include <QSplitter>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlTableModel>
#include <QToolButton>

StockRecordPanel::StockRecordPanel(QWidget* parent)
    : QDockWidget(parent)
{
}

void StockRecordPanel::bind(const Fields& fields)
{
    f = fields;
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(f.log);
    splitter->addWidget(f.detail);
    f.contents->layout()->addWidget(splitter);
    f.date->setDate(QDate::currentDate());
    f.documents->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(f.add, &QToolButton::clicked, f.documents, &StockDocumentView::add);
    connect(f.edit, &QToolButton::clicked, f.documents, &StockDocumentView::edit);
    connect(f.del, &QToolButton::clicked, f.documents, &StockDocumentView::del);
    connect(f.prev, &QToolButton::clicked, this, &StockRecordPanel::goPrev);
    connect(f.next, &QToolButton::clicked, this, &StockRecordPanel::goNext);
    connect(f.date, &QDateEdit::dateChanged, f.documents, &StockDocumentView::filterByDate);
    // The selection model is fetched once, so the view must have its model before bind.
    connect(f.documents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &StockRecordPanel::showStockInDetail);
    connect(f.documents, &StockDocumentView::stockChanged, this, &StockRecordPanel::stockChanged);
    f.add->hide();
    // The date was set before dateChanged was connected, so the first filter has to be called
    // here.
    f.documents->filterByDate(f.date->date());
}

void StockRecordPanel::refresh()
{
    f.documents->refresh();
}

void StockRecordPanel::goNext()
{
    // Only the date changes here; its dateChanged signal filters the list.
    f.date->setDate(f.date->date().addDays(1));
}

void StockRecordPanel::goPrev()
{
    f.date->setDate(f.date->date().addDays(-1));
}

void StockRecordPanel::showStockInDetail()
{
    const QModelIndex current = f.documents->currentIndex();
    auto* list = qobject_cast<QSqlTableModel*>(f.documents->model());
    if (current.row() < 0 || current.column() < 0 || !list)
        return;
    const int id = list->index(current.row(), 0).data().toInt();
    // Read on the documents list's own thread, as its rows are: the lines of the document still current when they
    // come are shown.
    const LineTable lines = lineTable();
    // The statement is sent as finished text without bound values, so the driver writes the id
    // from a typed field.
    QSqlField key(QString(), QMetaType(QMetaType::Int));
    key.setValue(id);
    const QString statement
        = QStringLiteral("SELECT `name`, `spec`, `color`, `length`, `quantity`, `unit`, `price`, `money`, `note` FROM `")
        + lines.table + QStringLiteral("` WHERE `") + lines.documentColumn + QStringLiteral("` = ")
        + list->database().driver()->formatValue(key) + QStringLiteral(" ORDER BY `id`");
    // Set before the read starts. If the user moves from document 5 to 8 while 5 is being read,
    // this holds 8 and the late page of 5 is dropped.
    shownDocument = id;
    ListPages::forModel(list)->readAside(statement, [this, id](const XSqlTabelModel::FirstPage& page) {
        if (shownDocument == id)
            StockLineTable::fill(f.lines, page, f.fitColumns);
    });
}

void StockRecordPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    f.documents->refresh();
}
