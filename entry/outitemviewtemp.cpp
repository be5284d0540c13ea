#include "outitemviewtemp.h"
#include "autostockutil.h"
#include "fitdelegate.h"

#include "inventoryleftdlg.h"
#include "inventoryleftmodel.h"
#include "inventorymodel.h"
#include "inventorywindow.h"
#include "outitemmodel.h"
#include "paramlistpanel.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace {
// Columns of `out_item`.
enum Column { ColNote = 7, ColColor = 8, ColSpec = 9, ColItemName = 10 };
}

OutItemViewTemp::OutItemViewTemp(QWidget* parent)
    : QTableView(parent)
{
    FitDelegate::install(this);
    createActions();
}

void OutItemViewTemp::createActions()
{
    addNoteAction = new QAction(tr("添加备注(&A)"), this);
    connect(addNoteAction, &QAction::triggered, this, &OutItemViewTemp::addNote);
    delNoteAction = new QAction(tr("清除备注(&D)"), this);
    connect(delNoteAction, &QAction::triggered, this, &OutItemViewTemp::delNote);
    viewInventoryAction = new QAction(tr("查看库存(&V)"), this);
    connect(viewInventoryAction, &QAction::triggered, this, &OutItemViewTemp::viewInventory);
    viewInventoryLeftAction = new QAction(tr("查看余料(&L)"), this);
    connect(viewInventoryLeftAction, &QAction::triggered, this, &OutItemViewTemp::viewInventoryLeft);
    addNoteAction->setIcon(QIcon(QStringLiteral(":/image/add_row.png")));
    delNoteAction->setIcon(QIcon(QStringLiteral(":/image/del_row.png")));
    viewInventoryAction->setIcon(QIcon(QStringLiteral(":/image/inventory.png")));
    viewInventoryLeftAction->setIcon(QIcon(QStringLiteral(":/image/inventory_left.png")));
}

InventoryWindow* OutItemViewTemp::warehouseWindow() const
{
    return inventoryWindow;
}

InventoryLeftDlg* OutItemViewTemp::leftoverWindow() const
{
    return inventoryLeftDlg;
}

QString OutItemViewTemp::currentText(int column) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return QString();
    return model()->index(current.row(), column).data(Qt::DisplayRole).toString().trimmed();
}

bool OutItemViewTemp::existsInInventory() const
{
    return InventoryModel::exists(currentText(ColColor), currentText(ColSpec), currentText(ColItemName));
}

bool OutItemViewTemp::existsInInventoryLeft() const
{
    return InventoryLeftModel::exists(currentText(ColColor), currentText(ColSpec), currentText(ColItemName));
}

void OutItemViewTemp::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    viewInventoryAction->setText(existsInInventory() ? tr("查看仓库(&V)") : tr("添加物料(&V)"));
    viewInventoryLeftAction->setEnabled(existsInInventoryLeft());
    menu.addAction(addNoteAction);
    menu.addAction(delNoteAction);
    menu.addSeparator();
    menu.addAction(viewInventoryAction);
    menu.addAction(viewInventoryLeftAction);
    menu.exec(event->globalPos());
}

void OutItemViewTemp::addNote()
{
    ParamListPanel panel(this);
    panel.useNote();
    if (panel.exec() != QDialog::Accepted || !model())
        return;
    const QModelIndex current = currentIndex();
    const QModelIndex note = model()->index(current.row(), ColNote);
    // The chosen text replaces what the user noted; the row's cutting plan stays in front of it.
    const QString plan = AutoStockUtil::planOf(model()->data(note, Qt::EditRole).toString());
    const QString chosen = panel.value();
    // OK before a note was chosen chooses nothing: the row keeps what it says.
    if (chosen.isEmpty())
        return;
    model()->setData(
        note, plan.isEmpty() || chosen.isEmpty() ? plan + chosen : plan + QLatin1Char(' ') + chosen, Qt::EditRole);
}

void OutItemViewTemp::delNote()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    model()->setData(model()->index(current.row(), ColNote), QString(), Qt::EditRole);
}

void OutItemViewTemp::delAllNote()
{
    // The notes wait in the list with its other edits: the cutting list is stored with its line, in the
    // line's own save, never on its own before it.
    QAbstractItemModel* rows = model();
    if (!rows)
        return;
    for (int row = 0; row < rows->rowCount(); ++row)
        rows->setData(rows->index(row, ColNote), QString(), Qt::EditRole);
}

void OutItemViewTemp::viewInventory()
{
    const QString color = currentText(ColColor);
    const QString spec = currentText(ColSpec);
    const QString itemName = currentText(ColItemName);
    if (itemName.isEmpty()) {
        XQuestionDlg question(tr("公式中缺少库存信息，是否修改公式"), this);
        if (question.ask())
            emit needEditFormula();
        return;
    }
    if (!inventoryWindow)
        inventoryWindow = new InventoryWindow(this);
    inventoryWindow->viewItem(itemName, spec, color, 0);
}

void OutItemViewTemp::viewInventoryLeft()
{
    if (!inventoryLeftDlg)
        inventoryLeftDlg = new InventoryLeftDlg(this);
    inventoryLeftDlg->showItem(currentText(ColItemName), currentText(ColSpec), currentText(ColColor));
}
