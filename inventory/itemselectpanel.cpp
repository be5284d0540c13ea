#include "itemselectpanel.h"

#include "colormodel.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "warehousemodel.h"

#include <QSqlRecord>
#include <QSqlTableModel>

namespace {
// A typed value put inside a LIKE pattern's wildcards, quoted by the driver; its own "%" and "_"
// match themselves.
QString containsValue(const QString& column, const QString& value)
{
    return QStringLiteral(" `%1` LIKE %2 ESCAPE '!' ")
        .arg(column, SqlFilter::literal(QLatin1Char('%') + SqlFilter::likeEscaped(value) + QLatin1Char('%')));
}
}

ItemSelectPanel::ItemSelectPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    setFloating(true);
    model = new QSqlTableModel(this);
    model->setTable(QStringLiteral("inventory"));
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setColumnHidden(0, true);
    view->setColumnHidden(model->fieldIndex(QStringLiteral("picture")), true);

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
    cbWarehouse->addItems(WarehouseModel::getNames());
    if (cbWarehouse->count() == 0)
        filter();
}

ItemSelectPanel::~ItemSelectPanel() = default;

void ItemSelectPanel::setPlainMode()
{
    mode = 3;
}

void ItemSelectPanel::setWarehouse(const QString& name)
{
    const int at = cbWarehouse->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cbWarehouse->setCurrentIndex(at);
    if (at < 0)
        cbWarehouse->setEditText(QString());
    filter();
}

void ItemSelectPanel::filter()
{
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
    applyFilter(parts.join(QStringLiteral(" AND ")));
}

void ItemSelectPanel::applyFilter(const QString& where)
{
    model->setFilter(where);
    if (!model->select())
        model->clear();
    view->setColumnHidden(0, true);
    view->setColumnHidden(model->fieldIndex(QStringLiteral("picture")), true);
}

void ItemSelectPanel::showAll()
{
    applyFilter(QString());
}

void ItemSelectPanel::showAllWarehouse()
{
    cbWarehouse->setEditText(QString());
    filter();
}

void ItemSelectPanel::selectRow()
{
    const QModelIndex index = view->currentIndex();
    if (!index.isValid())
        return;
    const int id = model->index(index.row(), 0).data().toInt();
    if (mode == 3) {
        emit itemSelected(id);
        hide();
    }
}

void ItemSelectPanel::selectRowById(int id)
{
    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        if (model->index(r, 0).data().toInt() == id)
            row = r;
    if (row < 0) {
        view->setCurrentIndex(QModelIndex());
        return;
    }
    view->setCurrentIndex(model->index(row, 0));
    view->selectRow(row);
    selectRow();
}
