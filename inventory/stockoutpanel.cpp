#include "stockoutpanel.h"

#include "stocklinetable.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"

#include <QSplitter>

StockOutPanel::StockOutPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(gbLog);
    splitter->addWidget(gbDetail);
    dockWidgetContents->layout()->addWidget(splitter);
    deDate->setDate(QDate::currentDate());
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(tbAdd, &QToolButton::clicked, view, &StockOutView::add);
    connect(tbEdit, &QToolButton::clicked, view, &StockOutView::edit);
    connect(tbDel, &QToolButton::clicked, view, &StockOutView::del);
    connect(tbPrev, &QToolButton::clicked, this, &StockOutPanel::goPrev);
    connect(tbNext, &QToolButton::clicked, this, &StockOutPanel::goNext);
    connect(deDate, &QDateEdit::dateChanged, view, &StockOutView::filterByDate);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &StockOutPanel::showStockInDetail);
    connect(view, &StockOutView::refreshed, this, &StockOutPanel::refreshed);
    tbAdd->hide();
    view->filterByDate(deDate->date());
}

void StockOutPanel::refresh()
{
    view->refresh();
}

void StockOutPanel::goNext()
{
    deDate->setDate(deDate->date().addDays(1));
}

void StockOutPanel::goPrev()
{
    deDate->setDate(deDate->date().addDays(-1));
}

void StockOutPanel::stockOut()
{
    view->add();
}

void StockOutPanel::showStockInDetail()
{
    const QModelIndex current = view->currentIndex();
    if (current.row() < 0 || current.column() < 0 || !current.model())
        return;
    const StockOutModel document(current.model()->index(current.row(), 0).data().toInt());
    QList<StockLineModel*> lines;
    for (int id : document.itemIds())
        lines << new StockOutItemModel(id);
    StockLineTable::fill(twDetail, lines, 9);
    qDeleteAll(lines);
}

void StockOutPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    view->refresh();
}
