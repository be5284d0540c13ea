/*
 * Hands production steps out to workers: steps wait in a source list, move into groups under a
 * worker, and all groups are saved in one call. The source list is driven by ids: adding, removing
 * and withdrawing change ids, and refreshSource() rebuilds the rows from the database in that
 * order. assign() copies rows into a group and then drops them from the source; rollback() goes
 * the other way. saveToLog() reads the groups back from the tree items, so the cell order and data
 * roles must agree between filling and saving.
 */
#include "makegivedlg.h"

#include "datefield.h"
#include "moneytext.h"
#include "recordsql.h"
#include "workassignment.h"
#include "workerdlg.h"
#include "xinfodlg.h"

#include <QHash>
#include <QSplitter>
#include <QSqlQuery>

namespace {
// The column order of both trees, the same as in headers(). OrderCode to Color also follow the
// query in refreshSource(), so moving one means changing all three.
enum Cell { OrderCode, Customer, Product, ProductCode, Size, Color, Price, Quantity, Money, Note, Id, CellCount };
// The numbers and the listed status ride along with the row, so the log gets them in full.
constexpr int PriceRole = Qt::UserRole;
constexpr int QuantityRole = Qt::UserRole + 1;
constexpr int MoneyRole = Qt::UserRole + 2;
constexpr int StatusRole = Qt::UserRole + 3;
constexpr int WorkerRole = Qt::UserRole + 4;

// A copy is needed because the source rows are deleted when the source list is rebuilt. The caller
// owns the result until it is added to a group.
QTreeWidgetItem* copyRow(const QTreeWidgetItem* from)
{
    auto* to = new QTreeWidgetItem;
    for (int c = 0; c < CellCount; ++c)
        to->setText(c, from->text(c));
    for (int role : { PriceRole, QuantityRole, MoneyRole, StatusRole, WorkerRole })
        to->setData(0, role, from->data(0, role));
    return to;
}
}

MakeGiveDlg::MakeGiveDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    deAssign->setDate(QDate::currentDate());
    connect(tbGive, &QToolButton::clicked, this, &MakeGiveDlg::assign);
    connect(twFrom, &QTreeWidget::doubleClicked, this, &MakeGiveDlg::assign);
    connect(pbSave, &QPushButton::clicked, this, &MakeGiveDlg::saveToLog);
    connect(pbViewLog, &QPushButton::clicked, this, &MakeGiveDlg::viewLog);
    connect(tbDelFrom, &QToolButton::clicked, this, &MakeGiveDlg::delFrom);
    connect(tbBack, &QToolButton::clicked, this, &MakeGiveDlg::rollback);
    connect(pbClose, &QPushButton::clicked, this, &MakeGiveDlg::cancel);
    // Each click toggles a row, so several can be picked without a modifier key.
    twFrom->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(gbFrom);
    splitter->addWidget(gbAssign);
    splitter->addWidget(gbTo);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainLayout->addWidget(splitter);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

MakeGiveDlg::~MakeGiveDlg() = default;

QStringList MakeGiveDlg::headers()
{
    return { tr("订单号"), tr("客户"), tr("产品"), tr("款式"), tr("尺寸"), tr("颜色"), tr("单价"), tr("数量"),
        tr("金额"), tr("备注"), tr("Id") };
}

// The dialog holds one step name at a time: while one is set, another name is refused and nothing
// changes; the same name is accepted again.
bool MakeGiveDlg::setCurrentStep(const QString& step)
{
    if (!current.isEmpty() && current != step)
        return false;
    current = step;
    lCurrentStep->setText(step);
    return true;
}

void MakeGiveDlg::resetCurrentStep()
{
    current.clear();
    lCurrentStep->clear();
}

// Ids already listed are skipped, so each stands once in ids; refreshSource() relies on that when
// it takes each row out of its map.
void MakeGiveDlg::addStepItems(const QList<int>& stepItemIds)
{
    for (const int id : stepItemIds) {
        if (!ids.contains(id))
            ids << id;
    }
    refreshSource();
}

void MakeGiveDlg::refreshSource()
{
    twFrom->clear();
    // With no ids there is no step to hold to, so the next batch may be of any step.
    if (ids.isEmpty()) {
        resetCurrentStep();
        return;
    }
    twFrom->setHeaderLabels(headers());
    // The listed steps as they are stored now, read with one statement.
    QStringList marks;
    // One placeholder per id: ids 4 and 9 give "IN (?, ?)" with the values 4 and 9.
    QVariantList values;
    for (const int id : std::as_const(ids)) {
        marks << QStringLiteral("?");
        values << id;
    }
    // The database may return the rows in any order, so they are collected by id first and put
    // into the tree in the order of ids.
    QHash<int, QTreeWidgetItem*> rows;
    QHash<int, QString> names;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (RecordSql::run(q,
            QStringLiteral(
                "SELECT `id`, `order_code`, `customer`, `item_name`, `item_code`, `size`, `color`, "
                "`price`, `quantity`, `money`, `note`, `name`, `status`, `worker` FROM `step_item` WHERE `id` IN (%1)")
                .arg(marks.join(QStringLiteral(", "))),
            values)) {
        while (q.next()) {
            auto* row = new QTreeWidgetItem;
            // Query column 0 is the id, so each cell reads one column further on: OrderCode (0)
            // reads column 1, Color (5) reads column 6.
            for (int c = OrderCode; c <= Color; ++c)
                row->setText(c, q.value(c + 1).toString());
            const double price = q.value(7).toDouble();
            const double quantity = q.value(8).toDouble();
            const double money = q.value(9).toDouble();
            row->setText(Price, MoneyText::text(price));
            row->setText(Quantity, MoneyText::text(quantity));
            row->setText(Money, MoneyText::text(money));
            row->setText(Note, q.value(10).toString());
            row->setData(0, PriceRole, price);
            row->setData(0, QuantityRole, quantity);
            row->setData(0, MoneyRole, money);
            row->setData(0, StatusRole, q.value(12).toString());
            row->setData(0, WorkerRole, q.value(13).toString());
            rows.insert(q.value(0).toInt(), row);
            names.insert(q.value(0).toInt(), q.value(11).toString());
        }
    }
    for (const int id : std::as_const(ids)) {
        // A step deleted meanwhile still shows, with its id only; saving it is refused.
        QTreeWidgetItem* row = rows.take(id);
        if (!row)
            row = new QTreeWidgetItem;
        row->setText(Id, QString::number(id));
        // The step shown is the stored name of the first listed id; if that id was not read, the
        // name becomes empty.
        if (id == ids.first()) {
            current = names.value(id);
            lCurrentStep->setText(current);
        }
        twFrom->addTopLevelItem(row);
    }
    for (int c = 0; c < CellCount; ++c)
        twFrom->resizeColumnToContents(c);
    // Hidden, but still filled: the id in this cell is what copyRow() carries along and what
    // saving and withdrawing read.
    twFrom->setColumnHidden(Id, true);
}

void MakeGiveDlg::assign()
{
    // No selection means the whole list is assigned.
    if (twFrom->selectedItems().isEmpty())
        twFrom->selectAll();
    WorkerDlg dlg(this);
    dlg.setPickMode();
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (dlg.getSelectedName().trimmed().isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择有姓名的员工"));
        return;
    }
    twTo->setHeaderLabels(headers());
    // Cell 0 holds the worker and cell 1 the step; saveToLog() reads them from there. Each
    // assignment makes a group of its own, even for a worker who already has one.
    auto* group = new QTreeWidgetItem(QStringList { dlg.getSelectedName(), lCurrentStep->text() });
    for (const QTreeWidgetItem* row : twFrom->selectedItems())
        group->addChild(copyRow(row));
    twTo->addTopLevelItem(group);
    group->setExpanded(true);
    for (int c = 0; c < CellCount; ++c)
        twTo->resizeColumnToContents(c);
    // The copied rows are still the selected ones, so this removes just those from the source and
    // completes the move.
    delFrom();
}

void MakeGiveDlg::delFrom()
{
    // Row and id go together, so the positions keep matching: with ids 5, 7, 9 and rows 0 and 2
    // selected, removing the first leaves 7, 9 and finds the last row at position 1.
    for (QTreeWidgetItem* row : twFrom->selectedItems()) {
        const int at = twFrom->indexOfTopLevelItem(row);
        if (at >= 0 && at < ids.size())
            ids.removeAt(at);
        delete row;
    }
    refreshSource();
}

// Withdraws single rows and whole groups. The selected groups are found first, because a row
// selected along with its group must be neither returned twice nor deleted twice.
void MakeGiveDlg::rollback()
{
    const QList<QTreeWidgetItem*> selected = twTo->selectedItems();
    QList<QTreeWidgetItem*> groups;
    for (QTreeWidgetItem* item : selected) {
        if (!item->parent())
            groups << item;
    }
    QList<int> back;
    for (QTreeWidgetItem* row : selected) {
        QTreeWidgetItem* group = row->parent();
        // A row of a group withdrawn as a whole goes with its group below.
        if (!group || groups.contains(group))
            continue;
        // The id is read before the row is deleted. Deleting a row takes it out of its group, so
        // the count below shows when the last one has gone and the empty group can go too.
        back << row->text(Id).toInt();
        delete row;
        if (group->childCount() == 0)
            delete group;
    }
    // A whole group withdrawn: its steps go back to the source list as single rows do.
    for (QTreeWidgetItem* group : std::as_const(groups)) {
        for (int i = 0; i < group->childCount(); ++i)
            back << group->child(i)->text(Id).toInt();
        delete group;
    }
    // The steps are appended to the source list and read anew from the database, not restored from
    // the withdrawn rows.
    addStepItems(back);
}

void MakeGiveDlg::saveToLog()
{
    if (DateField::refuseUnreadable(this))
        return;
    QList<WorkAssignment::Group> groups;
    for (int g = 0; g < twTo->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* top = twTo->topLevelItem(g);
        WorkAssignment::Group group;
        group.worker = top->text(0);
        group.step = top->text(1);
        for (int r = 0; r < top->childCount(); ++r) {
            const QTreeWidgetItem* item = top->child(r);
            WorkAssignment::Row row;
            row.stepItemId = item->text(Id).toInt();
            row.orderCode = item->text(OrderCode);
            row.customer = item->text(Customer);
            row.product = item->text(Product);
            row.productCode = item->text(ProductCode);
            row.size = item->text(Size);
            row.color = item->text(Color);
            // Taken from the roles rather than the cells, whose text is formatted for display.
            row.price = item->data(0, PriceRole).toDouble();
            row.quantity = item->data(0, QuantityRole).toDouble();
            row.money = item->data(0, MoneyRole).toDouble();
            row.note = item->text(Note);
            // Status and worker as they were when the step was listed, not as they are stored now.
            row.listedStatus = item->data(0, StatusRole).toString();
            row.listedWorker = item->data(0, WorkerRole).toString();
            group.rows << row;
        }
        groups << group;
    }
    QString error;
    if (!WorkAssignment::save(groups, deAssign->date(), &error, &MakeGiveDlg::giveStepItem)) {
        // The groups stay, so the user can mend the batch and save again.
        XInfoDlg::information(this, tr("提示"), error);
        return;
    }
    // Cleared before the signal, so whoever handles logSaved() finds the dialog without the saved
    // batch.
    clearAll();
    emit logSaved();
    hide();
}

// Adapter for save(), which passes the id first, while giveStep() takes the worker first.
bool MakeGiveDlg::giveStepItem(int stepItemId, const QString& worker)
{
    return WorkAssignment::giveStep(worker, stepItemId);
}

void MakeGiveDlg::cancel()
{
    clearAll();
    hide();
}

void MakeGiveDlg::reject()
{
    // Escape and the window's close button drop the batch as cancel does.
    clearAll();
    QDialog::reject();
}

void MakeGiveDlg::clearAll()
{
    // The ids go first: refreshSource() would otherwise fill the source list again.
    ids.clear();
    refreshSource();
    twTo->clear();
    resetCurrentStep();
}

// Both lists must be empty for the date to be reset, as they are after clearAll().
void MakeGiveDlg::showEvent(QShowEvent* event)
{
    // An empty dialog assigns for today; a batch in progress keeps the date chosen for it.
    if (ids.isEmpty() && twTo->topLevelItemCount() == 0)
        deAssign->setDate(QDate::currentDate());
    QDialog::showEvent(event);
}
