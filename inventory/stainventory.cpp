/*
 * Shows the present stock, the stock-in or the stock-out documents with their total, and beside
 * the documents the lines of the one clicked. A radio button sets the mode through switchSta();
 * searchBasic() then picks the models for that mode, searches and asks for the sum. showDetail()
 * and searchInDetail() fill the second table in the same way. Sums arrive later than they are
 * asked for, so a counter for each table tells a current answer from an outdated one.
 */
#include "stainventory.h"

#include "inventorylistmodel.h"
#include "listpages.h"
#include "moneydelegate.h"
#include "numberfield.h"
#include "recordsql.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "stocktext.h"

#include <QDate>
#include <QSplitter>

namespace {
// The statement of the sums of the columns over the rows the model lists: a list reads its rows as the user
// scrolls, so its own rows are not all there is.
QString sumsStatement(const QSqlTableModel* model, const QList<const char*>& columns)
{
    QStringList sums;
    // SUM over no rows is NULL, which COALESCE turns into 0. Rounding to six places drops the
    // remainders of floating-point addition, so 0.1 + 0.2 comes out as 0.3.
    for (const char* column : columns)
        sums << QStringLiteral("ROUND(COALESCE(SUM(`%1`), 0), 6)").arg(QLatin1String(column));
    // The model's own filter is reused, so the sums cover exactly the listed rows, provided the
    // search has set it before this is called.
    const QString where = model->filter().isEmpty() ? QString() : QStringLiteral(" WHERE ") + model->filter();
    return QStringLiteral("SELECT %1 FROM `%2`%3").arg(sums.join(QStringLiteral(", ")), model->tableName(), where);
}

// Finds the columns by name, so their order in the table does not matter. The view must already
// show the model.
void hideColumns(QTableView* view, const QSqlTableModel* model, const QStringList& columns)
{
    for (const QString& c : columns)
        view->setColumnHidden(model->fieldIndex(c), true);
}
}

StaInventory::StaInventory(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(gbBasic);
    splitter->addWidget(gbExt);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layoutView->addWidget(splitter);
    setFloating(true);
    // The dates are set before their signals are connected; otherwise each would start a search
    // while the models do not exist yet.
    deFrom->setDate(QDate::currentDate().addMonths(-1));
    deTo->setDate(QDate::currentDate());
    inventoryModel = new InventoryListModel(this);
    stockInItemModel = new StockInItemModel(static_cast<QObject*>(this));
    stockOutItemModel = new StockOutItemModel(static_cast<QObject*>(this));
    stockInModel = new StockInModel(static_cast<QObject*>(this));
    stockOutModel = new StockOutModel(static_cast<QObject*>(this));
    // Every list and total of the window is read on the list's own thread: a period of documents or a table
    // another session holds never holds the window.
    inventoryModel->setReadInPages(true);
    stockInModel->setReadInPages(true);
    stockOutModel->setReadInPages(true);
    stockInItemModel->setReadInPages(true);
    stockOutItemModel->setReadInPages(true);
    for (QTableView* table : { view, viewExt }) {
        MoneyDelegate::install(table);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    // Typing and picking may both report the same choice. The second report sets the same date
    // again, which sends no dateChanged and so no second search.
    connect(cbMonth, &QComboBox::editTextChanged, this, &StaInventory::doMonthChange);
    connect(cbMonth, qOverload<int>(&QComboBox::currentIndexChanged), this, &StaInventory::doMonthChange);
    connect(deFrom, &QDateEdit::dateChanged, this, &StaInventory::searchBasic);
    connect(deTo, &QDateEdit::dateChanged, this, &StaInventory::searchBasic);
    for (QRadioButton* button : { rbItem, rbStockIn, rbStockOut })
        connect(button, &QRadioButton::clicked, this, &StaInventory::switchSta);
    connect(leKeywords, &QLineEdit::textChanged, this, &StaInventory::searchBasic);
    connect(pbSearch, &QPushButton::clicked, this, &StaInventory::searchBasic);
    connect(leKeywordExt, &QLineEdit::textChanged, this, &StaInventory::searchInDetail);
    connect(pbSearchExt, &QPushButton::clicked, this, &StaInventory::searchInDetail);
    connect(view, &QTableView::clicked, this, &StaInventory::showDetail);
    // clicked() does not tell which button starts out checked, so the first mode, layout and
    // search are set up here, once the models exist.
    switchSta();
    tbShowAll->hide();
}

void StaInventory::switchSta()
{
    if (rbItem->isChecked())
        mode = CurrentStock;
    else if (rbStockIn->isChecked())
        mode = StockIn;
    else if (rbStockOut->isChecked())
        mode = StockOut;
    searchBasic();
    // The search of the present stock takes no period, and its rows have no document lines, so the
    // dates and the second table are of no use there.
    const bool stock = rbItem->isChecked();
    gbExt->setVisible(!stock);
    for (QWidget* w : { static_cast<QWidget*>(deFrom), static_cast<QWidget*>(deTo), static_cast<QWidget*>(cbMonth) })
        w->setEnabled(!stock);
}

void StaInventory::searchBasic()
{
    const QString keyword = leKeywords->text();
    const QDate from = deFrom->date();
    const QDate to = deTo->date();
    switch (mode) {
    // The detail model stays as it was: null if no document mode was used yet, otherwise that of
    // the last one. The other methods therefore check for null, and showDetail() checks the mode
    // as well.
    case CurrentStock:
        basicModel = inventoryModel;
        inventoryModel->search(keyword);
        break;
    case StockIn:
        basicModel = stockInModel;
        detailModel = stockInItemModel;
        stockInModel->search(keyword, from, to);
        break;
    case StockOut:
        basicModel = stockOutModel;
        detailModel = stockOutItemModel;
        stockOutModel->search(keyword, from, to);
        break;
    }
    // Setting a model gives the view a new selection and new columns, so it is done only when the
    // list really changes.
    if (view->model() != basicModel)
        view->setModel(basicModel);
    // Hidden from the user only; showDetail() still reads the id from this column of the model.
    view->setColumnHidden(0, true);
    if (basicModel == inventoryModel)
        hideColumns(view, basicModel, { QStringLiteral("picture") });
    if (detailModel && viewExt->model() != detailModel) {
        viewExt->setModel(detailModel);
        hideColumns(viewExt, detailModel,
            { QStringLiteral("id"),
                detailModel == stockInItemModel ? QStringLiteral("stock_in_id") : QStringLiteral("stock_out_id"),
                QStringLiteral("inventory_id") });
        // The detail totals belong to the lines now shown, not to the other kind's.
        showStatisticExt();
    }
    // Comes after the search, because the statement of the sum is built from the filter that the
    // search has just set.
    showStatistic();
}

void StaInventory::showStatistic()
{
    if (!basicModel)
        return;
    // If a second search follows before the first sum is back, the counter stands at 2 and the
    // answer numbered 1 is dropped. The stock and both kinds of document share it, so a late sum
    // of one never appears under another.
    const quint64 number = ++basicSumAsked;
    readSums(basicModel, { "money" }, [this, number](const QVariantList& sums) {
        if (number == basicSumAsked)
            lMoney->setText(sums.isEmpty() ? QString() : tr("%1元").arg(StockText::money(sums.at(0).toDouble())));
    });
}

void StaInventory::showStatisticExt()
{
    if (!detailModel)
        return;
    // Counted up before the early return below, so an answer still on its way cannot fill the
    // fields just cleared.
    const quint64 number = ++detailSumAsked;
    // A detail list not searched yet lists nothing, so it has no totals.
    if (detailModel->filter().isEmpty()) {
        leMoneyExt->clear();
        leQuantityExt->clear();
        return;
    }
    // The sums come back in the order of the names given here: money at 0, quantity at 1.
    readSums(detailModel, { "money", "quantity" }, [this, number](const QVariantList& sums) {
        if (number != detailSumAsked)
            return;
        leMoneyExt->setText(sums.isEmpty() ? QString() : StockText::money(sums.at(0).toDouble()));
        leQuantityExt->setText(sums.isEmpty() ? QString() : StockText::number(sums.at(1).toDouble()));
    });
}

void StaInventory::readSums(
    QSqlTableModel* model, const QList<const char*>& columns, const std::function<void(const QVariantList&)>& show)
{
    // Read after the list's rows on the list's own thread: sums beside a list that could not be read are not
    // shown either.
    ListPages::forModel(model)->readAside(
        sumsStatement(model, columns), [model, columns, show](const XSqlTabelModel::FirstPage& page) {
            QVariantList sums;
            // An answer that failed, has no row or does not match the columns, or a list whose
            // query is not active, leaves the sums empty. The callbacks then clear their fields
            // instead of showing a zero.
            if (page.ok && page.rows > 0 && page.fields.count() == columns.size() && model->query().isActive())
                sums = QVariantList(page.values.begin(), page.values.begin() + columns.size());
            show(sums);
        });
}

void StaInventory::showDetail()
{
    const QModelIndex current = view->currentIndex();
    // The mode is checked too, because a detail model from an earlier mode may remain; the id of a
    // stock item would then be taken for that of a document.
    if (!current.isValid() || !detailModel || mode == CurrentStock)
        return;
    const int id = basicModel->index(current.row(), 0).data().toInt();
    if (detailModel == stockInItemModel)
        stockInItemModel->filterByStockIn(id);
    else
        stockOutItemModel->filterByStockOut(id);
    showStatisticExt();
}

void StaInventory::searchInDetail()
{
    if (!detailModel)
        return;
    // Searches the lines by keyword and period without naming a document, so the result replaces
    // the lines of the document clicked before.
    const QString keyword = leKeywordExt->text();
    if (detailModel == stockInItemModel)
        stockInItemModel->search(keyword, deFrom->date(), deTo->date());
    else
        stockOutItemModel->search(keyword, deFrom->date(), deTo->date());
    showStatisticExt();
}

void StaInventory::doMonthChange()
{
    int months = 0;
    // A text that gives no count leaves the date alone. One month back from 31 March is the last
    // day of February, and the changed date starts the search by its own signal.
    if (NumberField::readCount(cbMonth, &months))
        deFrom->setDate(deTo->date().addMonths(-months));
}
