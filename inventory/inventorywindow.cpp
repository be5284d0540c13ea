/*
 * Joins the item list to its warehouse choice, its commands and an info pane about one item.
 * Commands go straight to the view's slots or through handlers here, several of which build a
 * dialog or panel at first use and keep it. The view reports back through its selection and
 * refreshed signals, which redraw the pane from the model's cells. Clearing the pane and asking
 * for an item's other lengths share one counter, so a late answer for an earlier item is dropped.
 * Showing the window again reloads the warehouse names and the unfiltered list before the
 * duplicate test.
 */
#include "inventorywindow.h"

#include "columnfitter.h"
#include "inventorycheckpanel.h"
#include "inventoryleftdlg.h"
#include "inventorymodel.h"
#include "inventoryprivilege.h"
#include "inventorysetting.h"
#include "inventoryview.h"
#include "moneytext.h"
#include "notejumppanel.h"
#include "pagereader.h"
#include "sharedicon.h"
#include "stainventory.h"
#include "stockinpanel.h"
#include "stockoutpanel.h"
#include "stocktext.h"
#include "stockunits.h"
#include "warehousemodel.h"

#include <QComboBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>

using namespace InventoryPrivilege;

// Order matters here: setupUi() creates the form's widgets and actions that the rest places and
// connects, and the warehouse choice is filled before its signal is connected.
InventoryWindow::InventoryWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    setIcons();
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // addWidget() reparents both widgets, so list and info pane now share the width through the
    // splitter's handle.
    splitter->addWidget(view);
    splitter->addWidget(gbInfo);
    mainLayout->addWidget(splitter);

    auto* label = new QLabel(tr("请选择仓库"), this);
    auto* bar = new QToolBar(tr("仓库工具栏"), this);
    warehouseCombo = new QComboBox(this);
    warehouseCombo->setEditable(true);
    warehouseCombo->setMinimumWidth(120);
    // The item view has listed every item as it was built, which is what the first choice shows.
    fillWarehouses();
    bar->addWidget(label);
    bar->addWidget(warehouseCombo);
    bar->addAction(aSetting);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    insertToolBar(toolBarItem, bar);

    connect(aImport, &QAction::triggered, view, &InventoryView::fromExcel);
    connect(aExport, &QAction::triggered, view, &InventoryView::toExcel);
    connect(aSetting, &QAction::triggered, this, &InventoryWindow::inventorySetting);
    connect(aClose, &QAction::triggered, this, &QWidget::close);
    connect(aAdd, &QAction::triggered, view, &InventoryView::add);
    connect(aEdit, &QAction::triggered, view, &InventoryView::edit);
    connect(aDel, &QAction::triggered, view, &InventoryView::del);
    connect(aFind, &QAction::triggered, view, &InventoryView::showSearchPanel);
    connect(aStockOut, &QAction::triggered, view, &InventoryView::addStockOut);
    connect(pbStockOut, &QPushButton::clicked, view, &InventoryView::addStockOut);
    connect(aStockIn, &QAction::triggered, view, &InventoryView::addStockIn);
    connect(pbStockIn, &QPushButton::clicked, view, &InventoryView::addStockIn);
    connect(aSale, &QAction::triggered, this, &InventoryWindow::showSaleWindow);
    connect(pbSale, &QPushButton::clicked, this, &InventoryWindow::showSaleWindow);
    connect(aInventoryLeft, &QAction::triggered, this, &InventoryWindow::showInventoryLeft);
    connect(pbLeft, &QPushButton::clicked, this, &InventoryWindow::showInventoryLeft);
    connect(aCheckLog, &QAction::triggered, this, &InventoryWindow::showInventoryCheckPanel);
    connect(aStockOutLog, &QAction::triggered, this, &InventoryWindow::showStockOutPanel);
    connect(aStockInLog, &QAction::triggered, this, &InventoryWindow::showStockInPanel);
    connect(aDouble, &QAction::triggered, this, &InventoryWindow::showNoteJump);
    connect(tbNote, &QToolButton::clicked, this, &InventoryWindow::showNoteJump);
    connect(pbCheckDouble, &QPushButton::clicked, this, &InventoryWindow::showNoteJump);
    connect(aStatistic, &QAction::triggered, this, &InventoryWindow::statistic);
    connect(pbStatistic, &QPushButton::clicked, this, &InventoryWindow::statistic);
    connect(aCheck, &QAction::triggered, view, &InventoryView::check);
    connect(pbCheck, &QPushButton::clicked, view, &InventoryView::check);
    connect(
        warehouseCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &InventoryWindow::doFilterByWarehouse);
    // This selection model belongs to the model the view set in its own constructor. Another
    // setModel() on the view would bring a new selection model, and this connection would have to
    // be made again.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &InventoryWindow::showExtInfo);
    connect(tbViewLeftItem, &QToolButton::clicked, this, &InventoryWindow::showInventoryLeftItem);
    // A reload changes figures without a new selection, so the pane needs this second trigger
    // beside selectionChanged.
    connect(view, &XTableView::refreshed, this, &InventoryWindow::followListRefresh);
    // Nothing is selected yet, so there are no leftovers to show.
    clearExtInfo();

    lMovie->hide();
    tbNote->hide();

    applyPrivileges();
}

// Two tables are needed because QAction and QAbstractButton each declare their own setIcon() and
// share no base class that has it.
void InventoryWindow::setIcons()
{
    const QList<QPair<QAction*, const char*>> actions { { aSetting, ":/image/configure.png" },
        { aClose, ":/image/cancel.png" }, { aAdd, ":/image/add.png" }, { aEdit, ":/image/edit2.png" },
        { aDel, ":/image/del.png" }, { aFind, ":/image/find.png" }, { aStockOut, ":/image/stockout_below.png" },
        { aStockIn, ":/image/import.png" }, { aSale, ":/image/sale.png" }, { aInventoryLeft, ":/image/out_item.png" },
        { aCheckLog, ":/image/orders.png" }, { aStockOutLog, ":/image/stock_out.png" },
        { aStockInLog, ":/image/stock_in.png" }, { aDouble, ":/image/refresh.png" },
        { aStatistic, ":/image/statistic_2.png" }, { aCheck, ":/image/check.png" } };
    const QList<QPair<QAbstractButton*, const char*>> buttons { { pbStockIn, ":/image/stockin_below.png" },
        { pbStockOut, ":/image/stockout_below.png" }, { pbCheck, ":/image/companey.png" },
        { pbStatistic, ":/image/statistic.png" }, { tbNote, ":/image/warnning.png" },
        { pbCheckDouble, ":/image/refresh.png" } };
    // Whole paths, so that a search of the sources finds every picture a window names.
    const auto icon = [](const char* path) { return SharedIcon::get(QString::fromLatin1(path)); };
    for (const auto& a : actions)
        a.first->setIcon(icon(a.second));
    for (const auto& b : buttons)
        b.first->setIcon(icon(b.second));
}

// Loads the animation at the first call with true and keeps it as a child of the window; until
// then movie() is null and a call with false only hides the two widgets.
void InventoryWindow::showDuplicateHint(bool shown)
{
    // The moving picture runs only while it is shown: a hidden one would still read its frames.
    if (shown && !lMovie->movie())
        lMovie->setMovie(new QMovie(QStringLiteral(":/image/mv.gif"), QByteArray(), this));
    if (QMovie* movie = lMovie->movie()) {
        if (shown)
            movie->start();
        else
            movie->stop();
    }
    lMovie->setVisible(shown);
    tbNote->setVisible(shown);
}

// Enables each action together with the buttons that trigger the same command, so the two cannot
// disagree. Runs at construction and again at every show, which picks up privileges changed in
// between.
void InventoryWindow::applyPrivileges()
{
    // Inside this function the struct's name hides the Command that the using directive brings in,
    // hence the qualified type of the second field.
    struct Command {
        QAction* action;
        InventoryPrivilege::Command command;
        QList<QAbstractButton*> buttons;
    };
    const QList<Command> commands { { aImport, Import, {} }, { aExport, Export, {} }, { aSetting, Setting, {} },
        { aAdd, AddItem, {} }, { aEdit, EditItem, {} }, { aDel, DeleteItem, {} }, { aFind, FindItem, {} },
        { aStockOut, StockOut, { pbStockOut } }, { aStockIn, StockIn, { pbStockIn } }, { aSale, Sale, { pbSale } },
        { aInventoryLeft, Leftover, { pbLeft } }, { aCheckLog, CheckLog, {} }, { aStockOutLog, StockOutLog, {} },
        { aStockInLog, StockInLog, {} }, { aDouble, Duplicates, { tbNote, pbCheckDouble } },
        { aStatistic, Statistic, { pbStatistic } }, { aCheck, Check, { pbCheck } } };
    for (const Command& c : commands) {
        const bool enabled = allowed(c.command);
        c.action->setEnabled(enabled);
        for (QAbstractButton* button : c.buttons)
            button->setEnabled(enabled);
    }
}

void InventoryWindow::fillWarehouses()
{
    // clear(), addItems() and setCurrentIndex() can each change the current index; unblocked, each
    // change would filter and read the list. Callers that want the list to follow call
    // doFilterByWarehouse() once themselves.
    const QSignalBlocker quiet(warehouseCombo);
    warehouseCombo->clear();
    warehouseCombo->addItems(QStringList { tr("所有仓库") } + WarehouseModel::getNames());
    warehouseCombo->setCurrentIndex(0);
}

// Puts the choice back to its first entry, all warehouses, so the filter chosen before is lost and
// the list is read unfiltered.
void InventoryWindow::refreshWarehouses()
{
    fillWarehouses();
    doFilterByWarehouse();
}

void InventoryWindow::doFilterByWarehouse()
{
    // The choice is editable, so currentText() is what stands in its edit field, which need not be
    // one of the entries. A name standing for all warehouses becomes the empty string, with which
    // the view removes its filter.
    const QString name = warehouseCombo->currentText();
    view->filterByWarehouse(WarehouseModel::isAllWarehouses(name) ? QString() : name);
}

// Filters the view directly with the empty name. The combo's signals are blocked meanwhile, so the
// list is read by this call alone.
void InventoryWindow::showAllWarehouse()
{
    const QSignalBlocker quiet(warehouseCombo);
    warehouseCombo->setEditText(QString());
    view->filterByWarehouse(QString());
}

void InventoryWindow::inventorySetting()
{
    if (!check(this, Setting))
        return;
    InventorySetting setting(this);
    setting.exec();
    // Done whatever exec() returned: the dialog writes added and deleted rows at once, so the
    // names may have changed even when it was cancelled.
    refreshWarehouses();
}

void InventoryWindow::statistic()
{
    if (!check(this, Statistic))
        return;
    if (!staInventory)
        staInventory = new StaInventory(this);
    // show() does nothing for a window already visible, so raise() brings one lying behind others
    // to the front.
    staInventory->show();
    staInventory->raise();
}

void InventoryWindow::showInventoryCheckPanel()
{
    if (!check(this, CheckLog))
        return;
    // The connections belong inside this block: made at every call, they would pile up and one
    // change would refresh several times. They run both ways: a change in the panel rereads the
    // list, and a finished check in the list rereads the panel.
    if (!checkPanel) {
        checkPanel = new InventoryCheckPanel(this);
        checkPanel->setFloating(true);
        connect(checkPanel, &InventoryCheckPanel::changed, view, &InventoryView::refresh);
        connect(view, &InventoryView::checkDone, checkPanel, &InventoryCheckPanel::refresh);
    }
    checkPanel->show();
    checkPanel->raise();
}

void InventoryWindow::showSaleWindow()
{
    if (!check(this, Sale))
        return;
    emit needShowSaleWindow();
}

void InventoryWindow::showStockInPanel()
{
    if (!check(this, StockInLog))
        return;
    if (!stockInPanel) {
        stockInPanel = new StockInPanel(this);
        stockInPanel->setFloating(true);
        connect(stockInPanel, &StockInPanel::stockChanged, view, &InventoryView::refresh);
    }
    stockInPanel->show();
}

void InventoryWindow::showStockOutPanel()
{
    if (!check(this, StockOutLog))
        return;
    if (!stockOutPanel) {
        stockOutPanel = new StockOutPanel(this);
        stockOutPanel->setFloating(true);
        // The stock-out button stays with the item list alone: one click, one new document.
        connect(stockOutPanel, &StockOutPanel::stockChanged, view, &InventoryView::refresh);
    }
    stockOutPanel->show();
}

void InventoryWindow::showInventoryLeft()
{
    if (!check(this, Leftover))
        return;
    if (!leftDlg)
        leftDlg = new InventoryLeftDlg(this);
    leftDlg->show();
}

void InventoryWindow::showNoteJump()
{
    if (!noteJumpPanel) {
        noteJumpPanel = new NoteJumpPanel(this);
        connect(noteJumpPanel, &NoteJumpPanel::jump, this, &InventoryWindow::jumpToRow);
        // The panel holds row positions, not item ids. Sorting or reloading moves the items, so
        // both events collect the positions again.
        connect(view->itemModel(), &QAbstractItemModel::layoutChanged, this, &InventoryWindow::updateNoteJumpData);
        connect(noteJumpPanel, &NoteJumpPanel::needRefresh, this, &InventoryWindow::updateNoteJumpData);
        connect(view, &InventoryView::refreshed, this, &InventoryWindow::updateNoteJumpData);
    }
    updateNoteJumpData();
    noteJumpPanel->show();
}

void InventoryWindow::updateNoteJumpData()
{
    if (!noteJumpPanel)
        return;
    // Fresh lists for every call, because duplicates() appends to what it is given. The two run in
    // parallel: rows[i] is the place of the item described by keys[i].
    QList<QStringList> keys;
    QList<int> rows;
    view->duplicates(keys, rows);
    noteJumpPanel->setItems(keys, rows);
}

void InventoryWindow::jumpToRow(int row)
{
    view->activateWindow();
    // The row was collected earlier and the list may have become shorter since; a row outside it
    // selects nothing, but the list still gets the focus.
    if (row >= 0 && row < view->itemModel()->rowCount())
        view->selectRow(row);
    view->setFocus();
}

void InventoryWindow::viewItem(const QString& name, const QString& spec, const QString& color, qreal length)
{
    // show() comes before the selection: a hidden window runs showEvent() first, which may reload
    // the list and so clear the selection. That reload also removes the warehouse filter, so the
    // item is looked for in every warehouse.
    show();
    view->selectItem(name, spec, color, length);
    view->activateWindow();
    view->setFocus();
}

void InventoryWindow::addItem(const QString& name, const QString& color, const QString& spec)
{
    view->addItem(name, color, spec);
}

void InventoryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Find))
        view->showSearchPanel();
}

void InventoryWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Refilling the warehouse choice reloads the list, unfiltered; at the first show the choice and the
    // list are as fresh as the window.
    if (listedWhenBuilt) {
        listedWhenBuilt = false;
        // The other branch needs no such call, since filtering the view fits its columns too.
        ColumnFitter::fit(view);
    } else
        refreshWarehouses();
    applyPrivileges();
    // Comes after any refilling, because hasDuplicates() asks about the items under the list's
    // present filter.
    showDuplicateHint(view->hasDuplicates());
}

void InventoryWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Only the animation stops; whether the hint is shown is decided anew at the next show, which
    // also starts it again.
    if (QMovie* movie = lMovie->movie())
        movie->stop();
    emit windowHided();
}

// Empties the pane but leaves infoItemId alone, so followListRefresh() can still find the item.
void InventoryWindow::clearExtInfo()
{
    for (QLineEdit* edit : { leItem, leWarehouse, leCount, leWeight, leMeter, leUnit })
        edit->clear();
    lStatus->clear();
    teNote->clear();
    twOtherLenth->clear();
    tbViewLeftItem->setEnabled(false);
    // Makes the number of a running query outdated, so its answer cannot fill the emptied pane.
    ++otherLengthsAsked;
}

void InventoryWindow::showExtInfo()
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    showInfoOfRow(current.row());
}

// Fills the pane from the cells of one list row, which must exist. Both a new selection and a
// reload of the list end here.
void InventoryWindow::showInfoOfRow(int row)
{
    clearExtInfo();
    const InventoryModel* items = view->itemModel();
    const auto cell = [items, row](const char* column) {
        return items->index(row, items->fieldIndex(QLatin1String(column))).data();
    };
    // Kept before the early return below, so items outside profile warehouses are followed through
    // reloads too.
    infoItemId = cell("id").toInt();
    const QString name = cell("name").toString();
    const QString spec = cell("spec").toString();
    const QString color = cell("color").toString();
    const QString unit = cell("unit").toString();
    const QString warehouse = cell("warehouse").toString();
    const double length = cell("length").toDouble();
    const double weightRate = cell("weight_rate").toDouble();
    const double quantity = cell("quantity").toDouble();
    const double warning = cell("waring_quantity").toDouble();

    // With a warning level of 10, a stock of 12 is sufficient, 10 is already low and 0 is empty.
    // The first test wins, so the level is compared before the stock is tested for being used up.
    if (quantity > warning) {
        lStatus->setText(tr("库存充足"));
        lStatus->setStyleSheet(QStringLiteral("color: rgb(0, 170, 0);"));
    } else if (quantity <= 0) {
        lStatus->setText(tr("库存已空"));
        lStatus->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    } else {
        lStatus->setText(tr("库存低于预警值"));
        lStatus->setStyleSheet(QStringLiteral("color: rgb(255, 170, 0);"));
    }
    if (!WarehouseModel::isProfileWarehouse(warehouse)) {
        teNote->setPlainText(tr("非型材"));
        return;
    }
    leItem->setText(QStringLiteral("%1,%2,%3").arg(name, spec, color));
    leWarehouse->setText(warehouse);

    // These defaults stand when the length is not positive or the unit is none of those below: the
    // quantity is shown unconverted as metres, with no bars and no weight.
    double metres = quantity;
    int bars = 0;
    double tonnes = 0;
    if (length > 0) {
        // Millimetres match anywhere in the unit and in either case, metres only as the whole
        // text, so "mm" is never taken for "m".
        const bool millimetres = unit.contains(QLatin1String("mm"), Qt::CaseInsensitive) || unit == tr("毫米");
        const bool inMetres = unit == QLatin1String("M") || unit == QLatin1String("m") || unit == tr("米");
        // The quantity entry's rule: metres over the bar length are bars, each of weight_rate kilograms;
        // the field shows tonnes as its label says.
        if (millimetres || inMetres) {
            metres = millimetres ? quantity * 0.001 : quantity;
            // The cast drops the started bar while the weight keeps it: 15 metres of 6-metre bars
            // at 9 kilograms give 2 bars, but 2.5 * 9 / 1000 = 0.0225 tonnes.
            bars = static_cast<int>(metres / length);
            tonnes = metres / length * weightRate / 1000;
        } else if (unit == StockUnits::bar()) {
            // The quantity counts bars here: 5 bars of 6 metres at 9 kilograms give 30 metres and
            // 0.045 tonnes.
            metres = quantity * length;
            bars = static_cast<int>(quantity);
            tonnes = quantity * weightRate / 1000;
        }
    } else {
        teNote->setPlainText(tr("未设置型材长度"));
    }
    leCount->setText(QString::number(bars));
    leWeight->setText(MoneyText::significant(tonnes));
    leMeter->setText(StockText::number(metres));
    leUnit->setText(unit);
    if (bars < 0)
        teNote->setPlainText(tr("当前库存量有问题"));
    showOtherLengths(name, spec, color);
}

// Redraws the pane for the same item after a reload, finding it by id because its row may differ.
// An item no longer among the list's rows empties the pane and is forgotten.
void InventoryWindow::followListRefresh()
{
    if (infoItemId < 0)
        return;
    const int row = view->rowOfId(infoItemId);
    if (row < 0) {
        infoItemId = -1;
        clearExtInfo();
        return;
    }
    // The selection is the list's business (a reload clears it): only the figures are read anew.
    showInfoOfRow(row);
}

void InventoryWindow::showOtherLengths(const QString& name, const QString& spec, const QString& color)
{
    twOtherLenth->clear();
    twOtherLenth->setHeaderLabels({ tr("名称"), tr("编号"), tr("颜色"), tr("长度(米)") });
    if (!otherLengthsReader)
        otherLengthsReader = new PageReader(this);
    // The callback keeps this number and copies of the texts, since the answer may come when
    // another item is shown. If item B is chosen while A's query runs, the counter has moved on
    // and A's answer is ignored.
    const quint64 number = ++otherLengthsAsked;
    otherLengthsReader->readAside(InventoryModel::lengthsStatement(), InventoryModel::lengthsValues(name, spec, color),
        [this, number, name, spec, color](const XSqlTabelModel::FirstPage& page) {
            if (number != otherLengthsAsked)
                return;
            if (!page.ok) {
                qWarning("other lengths of the item not read: %s", qPrintable(page.error.text()));
                return;
            }
            const size_t columns = size_t(page.fields.count());
            // The page stores its cells row after row in one flat list: with 3 columns, row 2,
            // column 1 is at 2 * 3 + 1 = 7.
            const auto value = [&page, columns](int row, int column) {
                return page.values.at(size_t(row) * columns + size_t(column));
            };
            for (int row = 0; row < page.rows; ++row)
                if (!value(row, 0).isNull())
                    new QTreeWidgetItem(
                        twOtherLenth, { name, spec, color, StockText::number(value(row, 0).toDouble()) });
            for (int column = 0; column < 4; ++column)
                twOtherLenth->resizeColumnToContents(column);
            // The row count is tested first, as an empty page has no cell to read. The flag comes
            // from the first row's third column, even when that row's length is null.
            tbViewLeftItem->setEnabled(page.rows > 0 && value(0, 2).toBool());
        });
}

// Opens the leftovers for the current row's item; without a current row the three texts stay
// empty.
void InventoryWindow::showInventoryLeftItem()
{
    QString name;
    QString spec;
    QString color;
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) {
        const InventoryModel* items = view->itemModel();
        const auto text = [items, &current](const char* column) {
            return items->index(current.row(), items->fieldIndex(QLatin1String(column))).data().toString();
        };
        name = text("name");
        spec = text("spec");
        color = text("color");
    }
    showInventoryLeft();
    // showInventoryLeft() returns before creating the dialog when the privilege is lacking, so the
    // pointer can still be null here.
    if (leftDlg)
        leftDlg->showItem(name, spec, color);
}
