/*
 * Narrows the stock list by warehouse, colour, product and keyword, and turns the picked row into
 * an item id or a document line. The filter widgets lead to filter(), which builds one SQL
 * condition from their present state and passes it to the view. A double click or selectRowById()
 * leads to selectRow(), where the mode decides what is emitted; in the line modes ItemSelectForm
 * supplies the quantity first. The owner sets the mode before a pick, and until then the plain
 * mode holds.
 */
#include "itemselectpanel.h"

#include "colormodel.h"
#include "floatingdock.h"
#include "inventorymodel.h"
#include "itemselectform.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockinitemmodel.h"
#include "stockoutitemmodel.h"
#include "warehousemodel.h"

#include <QShowEvent>

namespace {
// A typed value put inside a LIKE pattern's wildcards, quoted by the driver; its own "%" and "_"
// match themselves.
QString containsValue(const QString& column, const QString& value)
{
    // Both arguments are put in by a single arg() call, so a "%1" typed by the user is not taken
    // for a placeholder.
    return QStringLiteral(" `%1` LIKE %2 ESCAPE '!' ")
        .arg(column, SqlFilter::literal(QLatin1Char('%') + SqlFilter::likeEscaped(value) + QLatin1Char('%')));
}

void fillLine(StockLineModel& line, const InventoryModel& item, double quantity, double price)
{
    line.inventory_id = item.id;
    line.name = item.name;
    line.spec = item.spec;
    line.color = item.color;
    line.length = item.length;
    line.quantity = quantity;
    line.unit = item.unit;
    line.price = price;
    line.money = price * quantity;
    line.note.clear();
}
}

ItemSelectPanel::ItemSelectPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    setFloating(true);
    view->inPicker = true;

    connect(view, &QTableView::doubleClicked, this, &ItemSelectPanel::selectRow);
    connect(cbColor, qOverload<int>(&QComboBox::currentIndexChanged), this, &ItemSelectPanel::filter);
    connect(cbProduct, qOverload<int>(&QComboBox::currentIndexChanged), this, &ItemSelectPanel::filter);
    connect(cboxColor, &QCheckBox::toggled, cbColor, &QWidget::setEnabled);
    connect(cboxProduct, &QCheckBox::toggled, cbProduct, &QWidget::setEnabled);
    connect(leKeywords, &QLineEdit::textChanged, this, &ItemSelectPanel::filter);
    connect(tbShowAll, &QToolButton::clicked, this, &ItemSelectPanel::showAll);
    connect(tbAllWarehouse, &QToolButton::clicked, this, &ItemSelectPanel::showAllWarehouse);
    connect(cbWarehouse, qOverload<int>(&QComboBox::currentIndexChanged), this, &ItemSelectPanel::filter);

    // The design groups live in a module above the stock; their names are read from their table here.
    cbProduct->addItems(RecordSql::column(QStringLiteral("SELECT `name` FROM `design_group` ORDER BY `id`")));
    cbColor->addItems(ColorModel::colorList());
    // The first name added to an empty box moves its current index from -1 to 0. That signal runs
    // filter(), so the list starts on the first warehouse; the connections above must therefore
    // come first.
    cbWarehouse->addItems(WarehouseModel::getNames());
    if (cbWarehouse->count() == 0)
        filter();
}

ItemSelectPanel::~ItemSelectPanel() = default;

void ItemSelectPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    // Each time it opens, beside the form that asked for it and inside the screen.
    if (!event->spontaneous() && isFloating() && parentWidget())
        placeBeside(this, parentWidget());
}

// The mode is read at the moment of a pick, so a change counts from the next pick on and needs no
// new reading of the list.
void ItemSelectPanel::setStockInMode()
{
    mode = StockInMode;
}

void ItemSelectPanel::setStockOutMode()
{
    mode = StockOutMode;
}

void ItemSelectPanel::setPlainMode()
{
    mode = PlainMode;
}

void ItemSelectPanel::setWarehouse(const QString& name)
{
    const int at = cbWarehouse->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An index of -1 deselects, but a box already at -1 sends no signal and may still hold typed
    // text. Hence the text is cleared and filter() is called explicitly.
    cbWarehouse->setCurrentIndex(at);
    if (at < 0)
        cbWarehouse->setEditText(QString());
    filter();
}

void ItemSelectPanel::filter()
{
    // Each filled filter adds one condition and all must hold. Colour and product count only while
    // their check box is ticked, and with no condition at all the whole stock is listed.
    QStringList parts;
    const QString warehouse = cbWarehouse->currentText().trimmed();
    if (!warehouse.isEmpty())
        parts << QStringLiteral(" `warehouse` = %1 ").arg(SqlFilter::literal(warehouse));
    if (cboxColor->isChecked() && !cbColor->currentText().trimmed().isEmpty())
        parts << containsValue(QStringLiteral("color"), cbColor->currentText());
    if (cboxProduct->isChecked() && !QString(cbProduct->currentText()).remove(QLatin1Char(' ')).isEmpty())
        parts << containsValue(QStringLiteral("product"), cbProduct->currentText());
    const QString keyword = leKeywords->text();
    if (!keyword.isEmpty())
        parts << QStringLiteral(" ( %1 ) ")
                     .arg(SqlFilter::contains({ QStringLiteral("`code`"), QStringLiteral("`name`"),
                                                  QStringLiteral("`spec`"), QStringLiteral("`note`"),
                                                  QStringLiteral("`manufacturer`"), QStringLiteral("`position_code`"),
                                                  QStringLiteral("`category`"), QStringLiteral("`barcode`") },
                         keyword));
    view->doFilter(parts.join(QStringLiteral(" AND ")));
}

void ItemSelectPanel::showAll()
{
    // The filter widgets keep their values, so the next change of one narrows the list again.
    view->doFilter(QString());
}

void ItemSelectPanel::showAllWarehouse()
{
    // Changing the text leaves the current index alone, so no index signal runs the filter;
    // colour, product and keyword still apply.
    cbWarehouse->setEditText(QString());
    filter();
}

void ItemSelectPanel::selectRow()
{
    const QModelIndex index = view->currentIndex();
    if (!index.isValid())
        return;
    const int id = view->itemModel()->index(index.row(), 0).data().toInt();
    if (mode == PlainMode) {
        emit itemSelected(id);
        hide();
        return;
    }
    const InventoryModel item(id);
    ItemSelectForm form(this);
    form.setItem(&item);
    if (form.exec() != QDialog::Accepted)
        return;
    if (mode == StockInMode) {
        // Created without a parent, because the receiver of the signal takes it over. The
        // pointer's type also selects which itemSelected() overload is emitted.
        auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
        fillLine(*line, item, form.quantity(), item.price_in);
        emit itemSelected(line);
    } else {
        auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
        fillLine(*line, item, form.quantity(), item.price_out);
        line->out_item_id = -1;
        line->inventory_type = StockOutItemModel::Item;
        emit itemSelected(line);
    }
}

void ItemSelectPanel::selectRowById(int id)
{
    // An id without a row in the view clears the current index and picks nothing. Otherwise the
    // current index must be set first, since selectRow() takes its row from there.
    const int row = view->rowOfId(id);
    if (row < 0) {
        view->setCurrentIndex(QModelIndex());
        return;
    }
    view->setCurrentIndex(view->itemModel()->index(row, 0));
    view->selectRow(row);
    selectRow();
}
