#include "inventorywindow.h"

#include "inventoryleftdlg.h"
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
