#include "inventorywindow.h"

#include "inventoryleftdlg.h"
#include "inventoryleftmodel.h"
#include "inventorymodel.h"
#include "inventoryview.h"
#include "usermodel.h"
#include "warehousemodel.h"

#include <QComboBox>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>

InventoryWindow::InventoryWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(view);
    splitter->addWidget(gbInfo);
    mainLayout->addWidget(splitter);

    auto* label = new QLabel(tr("请选择仓库"), this);
    auto* bar = new QToolBar(tr("仓库工具栏"), this);
    warehouseCombo = new QComboBox(this);
    warehouseCombo->setEditable(true);
    warehouseCombo->setMinimumWidth(120);
    refreshWarehouses();
    doFilterByWarehouse();
    bar->addWidget(label);
    bar->addWidget(warehouseCombo);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    insertToolBar(toolBarSystem, bar);

    connect(aClose, &QAction::triggered, this, &QWidget::close);
    connect(aInventoryLeft, &QAction::triggered, this, &InventoryWindow::showInventoryLeft);
    connect(pbLeft, &QPushButton::clicked, this, &InventoryWindow::showInventoryLeft);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &InventoryWindow::showExtInfo);
    connect(tbViewLeftItem, &QToolButton::clicked, this, &InventoryWindow::showInventoryLeftItem);
    connect(
        warehouseCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &InventoryWindow::doFilterByWarehouse);

    UserModel* user = UserModel::currentUser();
    aInventoryLeft->setEnabled(user && user->hasPrivilege(QStringLiteral("仓库->余料库存")));
}

void InventoryWindow::refreshWarehouses()
{
    const QSignalBlocker quiet(warehouseCombo);
    warehouseCombo->clear();
    warehouseCombo->addItems(QStringList { tr("所有仓库") } + WarehouseModel::getNames());
    warehouseCombo->setCurrentIndex(0);
    doFilterByWarehouse();
}

void InventoryWindow::doFilterByWarehouse()
{
    const QString name = warehouseCombo->currentText();
    view->filterByWarehouse(WarehouseModel::isAllWarehouses(name) ? QString() : name);
}

void InventoryWindow::showAllWarehouse()
{
    const QSignalBlocker quiet(warehouseCombo);
    warehouseCombo->setEditText(QString());
    view->filterByWarehouse(QString());
}

void InventoryWindow::viewItem(const QString& name, const QString& spec, const QString& color, qreal length)
{
    show();
    view->selectItem(name, spec, color, length);
    view->activateWindow();
    view->setFocus();
}

void InventoryWindow::showInventoryLeft()
{
    if (!leftDlg)
        leftDlg = new InventoryLeftDlg(this);
    leftDlg->show();
}

void InventoryWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    refreshWarehouses();
}

void InventoryWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    emit windowHided();
}

void InventoryWindow::clearExtInfo()
{
    for (QLineEdit* edit : { leItem, leWarehouse, leCount, leWeight, leMeter, leUnit })
        edit->clear();
    lStatus->clear();
    teNote->clear();
    twOtherLenth->clear();
    tbViewLeftItem->setEnabled(false);
}

void InventoryWindow::showExtInfo()
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    clearExtInfo();
    const InventoryModel* items = view->itemModel();
    const auto cell = [items, &current](const char* column) {
        return items->index(current.row(), items->fieldIndex(QLatin1String(column))).data();
    };
    const QString name = cell("name").toString();
    const QString spec = cell("spec").toString();
    const QString color = cell("color").toString();
    const QString unit = cell("unit").toString();
    const QString warehouse = cell("warehouse").toString();
    const double length = cell("length").toDouble();
    const double weightRate = cell("weight_rate").toDouble();
    const double quantity = cell("quantity").toDouble();
    const double warning = cell("waring_quantity").toDouble();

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

    double metres = quantity;
    int bars = 0;
    double weight = 0;
    if (length > 0) {
        const bool millimetres = unit.contains(QLatin1String("mm"), Qt::CaseInsensitive) || unit == tr("毫米");
        const bool inMetres = unit == QLatin1String("M") || unit == QLatin1String("m") || unit == tr("米");
        if (millimetres || inMetres) {
            metres = millimetres ? quantity * 0.001 : quantity;
            bars = static_cast<int>(metres / length);
            weight = weightRate * metres;
        }
    } else {
        teNote->setPlainText(tr("未设置型材长度"));
    }
    leCount->setText(QString::number(bars));
    leWeight->setText(QString::number(weight, 'g', 6));
    leMeter->setText(QString::number(metres, 'g', 6));
    leUnit->setText(unit);
    tbViewLeftItem->setEnabled(InventoryLeftModel::exists(color, spec, name));
    if (bars < 0)
        teNote->setPlainText(tr("当前库存量有问题"));
    showOtherLengths(name, spec, color);
}

void InventoryWindow::showOtherLengths(const QString& name, const QString& spec, const QString& color)
{
    twOtherLenth->clear();
    twOtherLenth->setHeaderLabels({ tr("名称"), tr("编号"), tr("颜色"), tr("长度(米)") });
    const QList<double> lengths = InventoryModel::lengthsOf(name, spec, color, nullptr, nullptr);
    for (double length : lengths)
        new QTreeWidgetItem(twOtherLenth, { name, spec, color, QString::number(length, 'g', 6) });
    for (int column = 0; column < 4; ++column)
        twOtherLenth->resizeColumnToContents(column);
}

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
    leftDlg->showItem(name, spec, color);
}
