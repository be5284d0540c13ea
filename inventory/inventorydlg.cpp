/*
 * Compares a list of materials with the stock. The caller empties the list with clearItems(),
 * fills it with addMaterial() and calls filter(), which shows the matching items in one table and
 * the materials without an item in another. The warehouse window opens from here, and the
 * comparison runs again whenever it reports being hidden.
 */
#include "inventorydlg.h"

#include "inventorymodel.h"
#include "inventoryview.h"
#include "inventorywindow.h"
#include "sqlfilter.h"

#include <QCloseEvent>
#include <QSplitter>

InventoryDlg::InventoryDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(pbInventoryManage, &QPushButton::clicked, this, &InventoryDlg::inventoryManage);
    connect(pbShowAll, &QPushButton::clicked, this, &InventoryDlg::showAll);
    connect(tbLogItem, &QToolButton::clicked, this, &InventoryDlg::logItem);
    // The stock-out form is the order's materials as the item table lists them against the stock.
    view->setWindowTitle(tr("出库单"));
    connect(pbPrintStockOutForm, &QPushButton::clicked, view, &XTableView::print);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(gbBasic);
    splitter->addWidget(gbExt);
    layBig->addWidget(splitter);
}

// Null until inventoryManage() has run for the first time.
InventoryWindow* InventoryDlg::warehouseWindow() const
{
    return inventoryWindow;
}

void InventoryDlg::clearItems()
{
    materials.clear();
    missing.clear();
}

void InventoryDlg::addMaterial(const QString& color, const QString& spec, const QString& name)
{
    materials.append({ color, spec, name });
}

void InventoryDlg::setMessages(const QStringList& messages)
{
    teMessage->clear();
    for (const QString& text : messages)
        teMessage->append(text);
}

void InventoryDlg::showMessagesOnly()
{
    gbBasic->hide();
    gbExt->hide();
}

void InventoryDlg::filter()
{
    // filter() runs repeatedly on the same materials, so without this the missing ones would be
    // listed twice.
    missing.clear();
    QStringList terms;
    for (const Material& m : materials) {
        if (!InventoryModel::exists(m.color, m.spec, m.name))
            missing.append(m);
        terms << QStringLiteral("(%1 AND %2 AND %3)")
                     .arg(SqlFilter::equals(QStringLiteral("color"), m.color),
                         SqlFilter::equals(QStringLiteral("spec"), m.spec),
                         SqlFilter::equals(QStringLiteral("name"), m.name));
    }
    // Two materials give two bracketed terms joined by OR, each requiring its own color, spec and
    // name. With no materials the filter is empty, as in showAll().
    view->doFilter(terms.join(QLatin1String(" OR ")));
    fillMissing();
}

void InventoryDlg::fillMissing()
{
    viewExt->clear();
    viewExt->setHeaderLabels({ tr("物料名称"), tr("颜色"), tr("规格") });
    for (const Material& m : std::as_const(missing))
        new QTreeWidgetItem(viewExt, { m.name, m.color, m.spec });
    for (int column = 0; column < 3; ++column)
        viewExt->resizeColumnToContents(column);
}

void InventoryDlg::showAll()
{
    view->doFilter(QString());
}

void InventoryDlg::inventoryManage()
{
    if (!inventoryWindow) {
        inventoryWindow = new InventoryWindow(this);
        // Connected only when the window is made, so that one hiding runs filter() once.
        connect(inventoryWindow, &InventoryWindow::windowHided, this, &InventoryDlg::filter);
    }
    inventoryWindow->showMaximized();
}

void InventoryDlg::logItem()
{
    QString name;
    QString color;
    QString spec;
    // The text columns are read in the order fillMissing() writes them: name, color, spec. With
    // nothing selected the three texts stay empty.
    const QList<QTreeWidgetItem*> selected = viewExt->selectedItems();
    if (!selected.isEmpty()) {
        name = selected.last()->text(0);
        color = selected.last()->text(1);
        spec = selected.last()->text(2);
    }
    // Has to come first, as it creates the window that addItem() is called on.
    inventoryManage();
    inventoryWindow->addItem(name, color, spec);
}

// The close is refused and the dialog only hidden, so its materials and its warehouse window are
// kept for the next showing.
void InventoryDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
