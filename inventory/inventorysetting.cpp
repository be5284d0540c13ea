/*
 * Edits the unit, colour and warehouse lists in one dialog. Typed cells wait in the three table
 * models until save() writes them, whereas adding and deleting rows reaches the database at once.
 * After either of those, reload() rereads the list and puts the waiting cells back. Each changing
 * slot tests the settings privilege itself, and closing without saving first asks the EditGuard.
 */
#include "inventorysetting.h"

#include "colormodel.h"
#include "editguard.h"
#include "gridedits.h"
#include "inventoryprivilege.h"
#include "record.h"
#include "recordsql.h"
#include "unitmodel.h"
#include "warehousemodel.h"
#include "xinfodlg.h"

#include <QMessageBox>
#include <QSqlError>
#include <QSqlRecord>

namespace {
// One typed but unsaved cell, remembered by the row's id because row numbers can shift when the
// list is read again.
struct Typed {
    int id;
    int column;
    QVariant value;
};
}

InventorySetting::InventorySetting(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    initModels();
    createConnections();
}

void InventorySetting::initModels()
{
    unitModel = new UnitModel(static_cast<QObject*>(this));
    colorModel = new ColorModel(static_cast<QObject*>(this));
    warehouseModel = new WarehouseModel(static_cast<QObject*>(this));
    const bool mayChange = InventoryPrivilege::mayChangeSettings();
    const QList<QPair<QSqlTableModel*, QTableView*>> lists { { unitModel, unitView }, { colorModel, colorView },
        { warehouseModel, warehouseView } };
    for (const auto& list : lists) {
        // Manual submit keeps typed cells in the model; with another strategy they would be
        // written before OK is pressed.
        list.first->setEditStrategy(QSqlTableModel::OnManualSubmit);
        list.second->setModel(list.first);
        list.first->select();
        list.second->setColumnHidden(0, true);
        // This stops typing only. The add, delete and OK buttons stay usable, and their slots
        // refuse by themselves.
        if (!mayChange)
            list.second->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void InventorySetting::createConnections()
{
    connect(tbAddColor, &QToolButton::clicked, this, &InventorySetting::addColor);
    connect(tbDelColor, &QToolButton::clicked, this, &InventorySetting::delColor);
    connect(tbAddUnit, &QToolButton::clicked, this, &InventorySetting::addUnit);
    connect(tbDelUnit, &QToolButton::clicked, this, &InventorySetting::delUnit);
    connect(tbAddWarehouse, &QToolButton::clicked, this, &InventorySetting::addWarehouse);
    connect(tbDelWarehouse, &QToolButton::clicked, this, &InventorySetting::delWarehouse);
    connect(pbOk, &QPushButton::clicked, this, &InventorySetting::save);
}

void InventorySetting::showColorOnly()
{
    // The hidden lists are still loaded, and save() goes through them as well.
    gbUnit->hide();
    gbStock->hide();
}

void InventorySetting::reload(QSqlTableModel* model, QTableView* view, bool scrollToEnd)
{
    QList<Typed> typed;
    for (int row = 0; row < model->rowCount(); ++row) {
        const int id = model->record(row).value(0).toInt();
        // Column 0 is the id, which is hidden from the user and serves as the key below, so
        // collecting starts at 1.
        for (int column = 1; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->isDirty(index))
                typed.append({ id, column, index.data(Qt::EditRole) });
        }
    }
    // select() drops unsubmitted changes, which is why the typed cells had to be collected before
    // it.
    model->select();
    // Cells whose row is no longer in the list find no match and are dropped, as happens to those
    // typed into a row just deleted.
    for (const Typed& t : std::as_const(typed)) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->record(row).value(0).toInt() == t.id) {
                model->setData(model->index(row, t.column), t.value);
                break;
            }
        }
    }
    if (scrollToEnd)
        view->scrollToBottom();
}

void InventorySetting::addUnit()
{
    if (!InventoryPrivilege::checkSettings(this))
        return;
    // A new record is stored before anything is typed into it, and the user then fills in the row
    // that appears at the end. Leaving the dialog without saving does not remove it. Colours and
    // warehouses are added the same way.
    UnitModel unit(-1);
    if (unit.save())
        reload(unitModel, unitView, true);
    else
        XInfoDlg::information(this, tr("提示"), unit.saveErrorText());
}

void InventorySetting::addColor()
{
    if (!InventoryPrivilege::checkSettings(this))
        return;
    ColorModel color(-1);
    if (color.save())
        reload(colorModel, colorView, true);
    else
        XInfoDlg::information(this, tr("提示"), color.saveErrorText());
}

void InventorySetting::addWarehouse()
{
    if (!InventoryPrivilege::checkSettings(this))
        return;
    WarehouseModel warehouse(-1);
    if (warehouse.save())
        reload(warehouseModel, warehouseView, true);
    else
        XInfoDlg::information(this, tr("提示"), warehouse.saveErrorText());
}

bool InventorySetting::removeCurrent(QTableView* view, QSqlTableModel* model, bool infoDialog)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) {
        // The flag decides only which kind of dialog asks for a row to be selected; a failed
        // deletion is reported the same way in both cases.
        if (infoDialog)
            XInfoDlg::information(this, tr("提示"), tr("请选择要删除的行"));
        else
            QMessageBox::information(this, tr("提示"), tr("请选择要删除的行"));
        return false;
    }
    // The row is deleted by id directly in its table, not through the model, so the other rows'
    // typed cells are not submitted along with it.
    if (!Record::removeFoundRow(model->tableName(), model->record(current.row()).value(0).toInt())) {
        XInfoDlg::information(
            this, tr("提示"), tr("删除失败: %1").arg(RecordSql::failureText(tr("这一行已被其他用户删除。"))));
        return false;
    }
    reload(model, view, false);
    return true;
}

void InventorySetting::delUnit()
{
    if (InventoryPrivilege::checkSettings(this))
        removeCurrent(unitView, unitModel, false);
}

void InventorySetting::delColor()
{
    if (InventoryPrivilege::checkSettings(this))
        removeCurrent(colorView, colorModel, false);
}

void InventorySetting::delWarehouse()
{
    if (!InventoryPrivilege::checkSettings(this))
        return;
    const QModelIndex current = warehouseView->currentIndex();
    // The stored name decides: a name typed over and not yet saved neither protects nor unprotects a row.
    if (current.isValid()
        && WarehouseModel::isProfileWarehouse(
            WarehouseModel(warehouseModel->record(current.row()).value(0).toInt()).name)) {
        XInfoDlg::information(this, tr("提示"), tr("型材仓库关联自动出库，不能删除"));
        return;
    }
    // Without a selected row the test above is skipped, and removeCurrent() asks for one.
    removeCurrent(warehouseView, warehouseModel, true);
}

void InventorySetting::save()
{
    if (!InventoryPrivilege::checkSettings(this))
        return;
    // Each list's rows as their records store them, from the rows as the lists read them.
    QStringList failed;
    const QList<QPair<QSqlTableModel*, GridEdits::Write>> lists { { unitModel, &GridEdits::writeRecord<UnitModel> },
        { colorModel, &GridEdits::writeRecord<ColorModel> },
        { warehouseModel, &GridEdits::writeRecord<WarehouseModel> } };
    // The lists are saved one by one and a failure does not stop the rest. If the units fail,
    // colours and warehouses are still tried, and the reasons are shown together.
    for (const auto& list : lists) {
        QString why;
        if (!GridEdits::save(list.first, list.second, &why))
            failed << why;
    }
    if (!failed.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("保存失败: %1").arg(failed.join(QLatin1Char('\n'))));
        // The dialog stays open after a failure, so the user can correct the entries and press OK
        // again.
        return;
    }
    accept();
}

void InventorySetting::reject()
{
    // Cancelling goes on only if the guard agrees; save() closes through accept() and does not
    // pass here.
    if (m_edits->mayLeave())
        QDialog::reject();
}
