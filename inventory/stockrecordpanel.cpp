#include "stockrecordpanel.h"

#include "stockdocumentview.h"
#include "stocklinemodel.h"
#include "stocklinetable.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLayout>
#include <QSplitter>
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
    connect(f.documents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &StockRecordPanel::showStockInDetail);
    connect(f.documents, &StockDocumentView::stockChanged, this, &StockRecordPanel::stockChanged);
    f.add->hide();
    f.documents->filterByDate(f.date->date());
}

void StockRecordPanel::refresh()
{
    f.documents->refresh();
}

void StockRecordPanel::goNext()
{
    f.date->setDate(f.date->date().addDays(1));
}

void StockRecordPanel::goPrev()
{
    f.date->setDate(f.date->date().addDays(-1));
}

void StockRecordPanel::showStockInDetail()
{
    const QModelIndex current = f.documents->currentIndex();
    if (current.row() < 0 || current.column() < 0 || !current.model())
        return;
    const QList<StockLineModel*> lines = linesOf(current.model()->index(current.row(), 0).data().toInt());
    StockLineTable::fill(f.lines, lines, f.fitColumns);
    qDeleteAll(lines);
}

void StockRecordPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    f.documents->refresh();
}
