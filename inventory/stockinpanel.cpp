#include "stockinpanel.h"

#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stocklinetable.h"

#include <QSplitter>

StockInPanel::StockInPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(gbLog);
    splitter->addWidget(gbDetail);
    dockWidgetContents->layout()->addWidget(splitter);
    deDate->setDate(QDate::currentDate());
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(tbAdd, &QToolButton::clicked, view, &StockInView::add);
    connect(tbEdit, &QToolButton::clicked, view, &StockInView::edit);
    connect(tbDel, &QToolButton::clicked, view, &StockInView::del);
    connect(tbPrev, &QToolButton::clicked, this, &StockInPanel::goPrev);
    connect(tbNext, &QToolButton::clicked, this, &StockInPanel::goNext);
    connect(deDate, &QDateEdit::dateChanged, view, &StockInView::filterByDate);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &StockInPanel::showStockInDetail);
    connect(view, &StockInView::refreshed, this, &StockInPanel::refreshed);
    tbAdd->hide();
    view->filterByDate(deDate->date());
}

void StockInPanel::refresh()
{
    view->refresh();
}

void StockInPanel::goNext()
{
    deDate->setDate(deDate->date().addDays(1));
}

void StockInPanel::goPrev()
{
    deDate->setDate(deDate->date().addDays(-1));
}

void StockInPanel::stockIn()
{
    view->add();
}

void StockInPanel::showStockInDetail()
{
    const QModelIndex current = view->currentIndex();
    if (current.row() < 0 || current.column() < 0 || !current.model())
        return;
    const StockInModel document(current.model()->index(current.row(), 0).data().toInt());
    QList<StockLineModel*> lines;
    for (int id : document.itemIds())
        lines << new StockInItemModel(id);
    StockLineTable::fill(twDetail, lines, 8);
    qDeleteAll(lines);
}

void StockInPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    view->refresh();
}
