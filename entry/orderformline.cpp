// The order entry form's line: design, formula run and cutting list; pricing and saving the line; saving
// the order.
#include "orderform.h"

#include "autostockutil.h"
#include "combotext.h"
#include "cutmeasure.h"
#include "datefield.h"
#include "designdlg.h"
#include "doorextmodel.h"
#include "doormodel.h"
#include "globalparam.h"
#include "inventorydlg.h"
#include "linepricing.h"
#include "localsetting.h"
#include "materialstock.h"
#include "numberfield.h"
#include "orderentrysave.h"
#include "orderformscript.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "paramlistmodel.h"
#include "paramlistpanel.h"
#include "piclistdlg.h"
#include "quickdescui.h"
#include "recordsql.h"
#include "systemparam.h"
#include "ui_orderform.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QPixmap>
#include <QSqlRecord>

namespace {
const char* const RequiredStyle = "background-color: rgb(255, 176, 178);";
const char* const InventoryWarningKey = "inventory_warning";

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}

void OrderForm::newLineRecord()
{
    delete item;
    item = new OrderItemModel(OrderEntrySave::newTempId());
    rowsId = item->id;
    typedStored.clear();
    madeFrom.clear();
}

// ---- Design and formula --------------------------------------------------------------------------

void OrderForm::selectDesign()
{
    if (!designDlg) {
        designDlg = new DesignDlg(this);
        designDlg->setKeepOpen(false);
        connect(designDlg, &DesignDlg::designSelected, ui->designBox, &DesignBox::loadInfo);
    }
    designDlg->selectDesign(ui->designBox->designId());
    designDlg->show();
    setOutItemToolsEnabled(true);
    ui->cbPdtName->setFocus();
}

void OrderForm::selectInnerBarScript()
{
    if (designDlg) {
        designDlg->showGridBarDesigns();
        designDlg->show();
    }
}

void OrderForm::editScript()
{
    if (ui->designBox->isLoaded() && ui->designBox->designId() >= 0)
        ui->designBox->editScript();
}

bool OrderForm::detachRows()
{
    if (rowsId < 0)
        return true;
    const int tempId = OrderEntrySave::newTempId();
    // The rows as listed, edits not yet stored included.
    const QHash<int, QVariantMap> typed = pendingRowEdits();
    QList<int> sources;
    std::vector<std::unique_ptr<OutItemModel>> copies;
    QList<const OutItemModel*> rows;
    for (int row = 0; row < outModel->rowCount(); ++row) {
        auto copy = std::make_unique<OutItemModel>(-1);
        const auto cell = [this, row](int column) { return outModel->data(outModel->index(row, column)); };
        sources << cell(0).toInt();
        copy->order_item_id = tempId;
        copy->name = cell(2).toString();
        copy->size = cell(3).toString();
        copy->area = cell(4).toDouble();
        copy->count = cell(5).toInt();
        copy->total = cell(6).toDouble();
        copy->note = cell(7).toString();
        copy->color = cell(8).toString();
        copy->spec = cell(9).toString();
        copy->item_name = cell(10).toString();
        copy->stock_flag = cell(11).isNull() ? -1 : cell(11).toInt();
        rows << copy.get();
        copies.push_back(std::move(copy));
    }
    if (!OutItemModel::insertAll(rows))
        return false;
    outModel->revertAll();
    rowsId = tempId;
    refreshOutItems();
    // The copies are listed in the order they were made: what was typed into each stays typed.
    for (int row = 0; row < outModel->rowCount() && row < sources.size(); ++row) {
        const int id = outModel->data(outModel->index(row, 0)).toInt();
        madeFrom.insert(id, sources.at(row));
        if (typed.contains(sources.at(row)))
            typedStored.insert(id, typed.value(sources.at(row)).keys());
    }
    return true;
}

void OrderForm::rememberNotes()
{
    savedNotes.clear();
    for (int row = 0; row < outModel->rowCount(); ++row)
        savedNotes << outModel->data(outModel->index(row, 7)).toString();
}

void OrderForm::restoreNotes(QStringList& notes) const
{
    for (int i = 0; i < notes.size() && i < savedNotes.size(); ++i)
        if (!savedNotes.at(i).isEmpty())
            notes[i] = savedNotes.at(i);
}

void OrderForm::applyMaterialPlans(QStringList& notes, MaterialStock& stock, const QList<PlannedRow>& rows)
{
    // The rows are planned one after the other in the list's order, so that a leftover one row's plan uses
    // is not planned again for a later row; the plan stands in front of what the user noted.
    for (int i = 0; i < rows.size() && i < notes.size(); ++i)
        notes[i] = AutoStockUtil::withPlan(notes.at(i),
            stock.plan(
                rows.at(i).stock, rows.at(i).length, rows.at(i).pieces, AutoStockUtil::wholeBarsOnly(notes.at(i))));
}

void OrderForm::runScript()
{
    if (!ui->designBox->isLoaded() || ui->designBox->designId() < 0)
        return;
    // The formula reads the sizes as shown; one it cannot read waits for the user to mend it.
    if (NumberField::refuseUnacceptable(numberFields()))
        return;
    if (!detachRows()) {
        XInfoDlg::information(this, tr("提示"), tr("材料列表没有保存,公式没有运行。"));
        return;
    }
    rememberNotes();
    if (!ui->designBox->isGridBarDesign()) {
        // Rows being made belong to no line yet and took no stock. Rows left in place would stay beside
        // the ones the run makes.
        if (!OutItemModel::removeRowsBeingMade(rowsId)) {
            XInfoDlg::information(this, tr("提示"), tr("原有的材料没有删除,公式没有运行。"));
            return;
        }
        // What was typed into the removed rows has nowhere to be stored; their notes were remembered.
        outModel->revertAll();
        shortages.clear();
        // A money fixed by an earlier run belonged to the rows it made.
        item->moneyFixed = false;
        item->fixedMoney = 0;
        // The list shows the rows gone while the formula asks its questions; an empty list (a new line) needs
        // no second look: the run's end shows what it made.
        if (outModel->rowCount() > 0)
            refreshOutItems();
    }
    madeRows.clear();
    formulaRunning = true;
    ui->designBox->runScript(formScript);
    formulaRunning = false;
    WaitCursor wait;
    storeMadeRows(true);
}

void OrderForm::addOutItem(const QString& name, const QString& size, double area, int count, double total,
    const QString& color, const QString& spec, const QString& itemName)
{
    if (!detachRows())
        return;
    auto row = std::make_unique<OutItemModel>(-1);
    row->order_item_id = rowsId;
    row->name = name;
    row->size = size;
    row->area = area;
    row->count = count;
    row->total = total;
    row->color = color;
    row->spec = spec;
    row->item_name = itemName;
    row->stock_flag = -1;
    madeRows.push_back(std::move(row));
    // While the formula runs, its rows are stored and shown together at its end.
    if (!formulaRunning)
        storeMadeRows(false);
}

void OrderForm::storeMadeRows(bool afterRun)
{
    std::vector<std::unique_ptr<OutItemModel>> made;
    made.swap(madeRows);
    const auto text = [this](int row, int column) { return outModel->data(outModel->index(row, column)).toString(); };
    // The rows listed before the run (a grid bar design keeps them) come first, then the made rows.
    const int listed = afterRun ? outModel->rowCount() : 0;
    const bool plan = afterRun && g_auto_inventory_stock_out && !g_auto_stock_by_meter;

    // The stock of the rows' materials, read once for the stock tests and the plans.
    MaterialStock stock;
    QList<int> tested;
    QList<int> planned;
    for (const auto& r : made)
        tested << stock.add(r->item_name, r->spec, r->color);
    if (plan) {
        for (int row = 0; row < listed; ++row)
            planned << stock.add(text(row, 10).trimmed(), text(row, 9).trimmed(), text(row, 8).trimmed());
        for (const auto& r : made)
            planned << stock.add(r->item_name.trimmed(), r->spec.trimmed(), r->color.trimmed());
    }
    const bool read = (tested.isEmpty() && planned.isEmpty()) || stock.load(plan);

    // Each row's note: the listed rows' as shown, the made rows' as made; after a run each row gets back the
    // note its place had, or by pieces its cutting plan.
    QStringList notes;
    for (int row = 0; row < listed; ++row)
        notes << text(row, 7);
    for (const auto& r : made)
        notes << r->note;
    if (afterRun && !plan)
        restoreNotes(notes);
    if (plan && read) {
        QList<PlannedRow> toPlan;
        for (int row = 0; row < listed; ++row)
            toPlan << PlannedRow { planned.at(row),
                CutMeasure::read(CutMeasure::Length,
                    { text(row, 3), 0, outModel->data(outModel->index(row, 5)).toInt(),
                        outModel->data(outModel->index(row, 6)).toDouble() })
                        .piece()
                    * 0.001,
                outModel->data(outModel->index(row, 5)).toInt() };
        for (int i = 0; i < int(made.size()); ++i)
            toPlan << PlannedRow { planned.at(listed + i),
                CutMeasure::read(CutMeasure::Length, { made.at(i)->size, 0, made.at(i)->count, made.at(i)->total })
                        .piece()
                    * 0.001,
                made.at(i)->count };
        applyMaterialPlans(notes, stock, toPlan);
    }
    QList<const OutItemModel*> rows;
    for (int i = 0; i < int(made.size()); ++i) {
        OutItemModel* r = made.at(i).get();
        r->note = notes.at(listed + i);
        rows << r;
    }
    if (!OutItemModel::insertAll(rows)) {
        QStringList names;
        for (const OutItemModel* r : std::as_const(rows))
            names << r->name;
        XInfoDlg::information(this, tr("提示"), tr("材料“%1”没有保存。").arg(names.join(QStringLiteral("、"))));
        rows.clear();
    }
    // The listed rows' notes go in as edits, stored with the list's other edits when it is shown again.
    for (int row = 0; row < listed; ++row)
        if (notes.at(row) != text(row, 7))
            outModel->setData(outModel->index(row, 7), notes.at(row));

    // One notice per calculation, however many rows miss their stock: each shortage once, then the rule
    // they all break.
    QStringList missing;
    QString rule;
    for (int i = 0; read && i < rows.size(); ++i) {
        QString message;
        if (!rows.at(i)->checkStock(message, stock, tested.at(i)))
            continue;
        ui->lWarning->show();
        ui->pbWarning->show();
        shortages << message;
        const int end = message.indexOf(QLatin1Char('\n'));
        if (!missing.contains(message.left(end)))
            missing << message.left(end);
        if (end >= 0)
            rule = message.mid(end + 1);
    }
    if (!missing.isEmpty() && !LocalSetting::value(QString::fromLatin1(InventoryWarningKey)).toBool()) {
        XInfoDlg dlg(this);
        dlg.setText(missing.join(QLatin1Char('\n')) + (rule.isEmpty() ? QString() : QLatin1Char('\n') + rule));
        dlg.enableNotShowAgain();
        dlg.exec();
        if (dlg.notShowAgain())
            LocalSetting::setValue(QString::fromLatin1(InventoryWarningKey), true);
    }
    // The list tints the rows whose material is a stock item: the stock just read answers for the made rows.
    if (read) {
        QList<QStringList> materials;
        for (const OutItemModel* r : std::as_const(rows))
            materials << QStringList { r->color, r->spec, r->item_name };
        outModel->knowStockItems(materials, stock, tested);
    }
    refreshOutItems(afterRun);
}

void OrderForm::addOutItemRow()
{
    if (!detachRows() || !storeRowEdits())
        return;
    OutItemModel row(-1);
    row.order_item_id = rowsId;
    row.stock_flag = -1;
    if (!row.save())
        XInfoDlg::information(this, tr("提示"), tr("添加失败:") + row.saveErrorText());
    refreshOutItems();
}

void OrderForm::delOutItemRow()
{
    if (!ui->outItemView->currentIndex().isValid()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要删除的行"));
        return;
    }
    QList<int> rows;
    for (const QModelIndex& index : ui->outItemView->selectionModel()->selectedRows(0))
        rows << index.row();
    if (rows.isEmpty())
        rows << ui->outItemView->currentIndex().row();
    // Positions stay valid: the copies of a stored line's rows keep their order, and so does the list read
    // again once the other rows' typed cells are stored, before any row goes.
    if (!detachRows() || !storeRowEdits(rows))
        return;
    QList<int> ids;
    for (int row : std::as_const(rows))
        ids << outModel->data(outModel->index(row, 0)).toInt();
    for (int id : std::as_const(ids)) {
        OutItemModel record(id);
        if (!record.remove())
            XInfoDlg::information(
                this, tr("提示"), tr("删除失败:") + RecordSql::failureText(tr("下料单中的这一行已被其他用户删除。")));
    }
    refreshOutItems();
}

void OrderForm::quickDesc()
{
    // One floating window for the form's life: its list and scroll position stay between uses.
    if (!quickDescUi) {
        quickDescUi = new QuickDescUi(this);
        quickDescUi->setFloating(true);
        connect(quickDescUi, &QuickDescUi::selected, this, &OrderForm::setQuickDescStr);
    }
    quickDescUi->show();
    quickDescUi->raise();
    quickDescUi->activateWindow();
    quickDescUi->setFocus();
}

void OrderForm::setQuickDescStr(const QString& text)
{
    ui->teDesc->append(text);
}

void OrderForm::browsePicList()
{
    PicListDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    setOpenWayPicture(dlg.picData);
    const QString path = item->openWayPicPath();
    if (!path.isEmpty()) {
        QImage image;
        if (image.loadFromData(dlg.picData))
            image.save(path);
    }
}

void OrderForm::productSetting()
{
    ParamListPanel panel(this);
    panel.useProduct();
    panel.setWindowTitle(ui->lPdtName->text() + tr("列表"));
    const QString typed = ui->cbPdtName->currentText();
    panel.exec();
    const QString chosen = panel.value();
    ui->cbPdtName->clear();
    ui->cbPdtName->addItems(ParamListModel::productList());
    // Closed without a pick, the list leaves the name as it was.
    ComboText::show(ui->cbPdtName, chosen.isEmpty() ? typed : chosen);
}

// ---- Saving the line -----------------------------------------------------------------------------

bool OrderForm::checkItemInputs()
{
    return checkRequiredInputs() && (!ui->cbNoteMust->isChecked() || checkMaterialNotes());
}

bool OrderForm::checkRequiredInputs()
{
    struct Required {
        QWidget* widget;
        bool empty;
    };
    const QList<Required> inputs {
        { ui->leHeight, ui->leHeight->text().isEmpty() },
        { ui->leWidth, ui->leWidth->text().isEmpty() },
        { ui->leCount, ui->leCount->text().isEmpty() },
        { ui->cbPdtName, ui->cbPdtName->currentText().isEmpty() },
        { ui->lePdtCode, ui->lePdtCode->text().isEmpty() },
        { ui->lePrice, ui->lePrice->text().isEmpty() },
        { ui->lePdtSize, ui->rbByProductDoor->isChecked() && ui->lePdtSize->text().isEmpty() },
        { ui->teDesc, ui->teDesc->toPlainText().isEmpty() },
    };
    for (const Required& r : inputs) {
        if (r.empty) {
            r.widget->setStyleSheet(QString::fromLatin1(RequiredStyle));
            r.widget->setFocus();
            return false;
        }
        r.widget->setStyleSheet(QString());
    }
    // A number the field cannot read as shown stops the save rather than being stored as 0.
    return !NumberField::refuseUnacceptable(numberFields());
}

bool OrderForm::checkMaterialNotes()
{
    for (int row = 0; row < outModel->rowCount(); ++row)
        if (!outModel->data(outModel->index(row, 7)).toString().isEmpty())
            return true;
    XInfoDlg::information(this, tr("注意"), tr("未填写任何材料备注"));
    return false;
}

QHash<int, QVariantMap> OrderForm::rowsAsRead(const QHash<int, QVariantMap>& edits) const
{
    QHash<int, QVariantMap> seen;
    const QSqlRecord columns = outModel->record();
    for (int row = 0; row < outModel->rowCount(); ++row) {
        const int id = outModel->data(outModel->index(row, 0)).toInt();
        if (!edits.contains(id))
            continue;
        for (const QString& column : edits.value(id).keys()) {
            // The model's own edit buffer aside: the value as the list read it.
            const int section = columns.indexOf(column);
            if (section >= 0)
                seen[id].insert(column, outModel->QSqlQueryModel::data(outModel->index(row, section), Qt::EditRole));
        }
    }
    return seen;
}

QHash<int, QVariantMap> OrderForm::pendingRowEdits() const
{
    QHash<int, QVariantMap> edits;
    const QSqlRecord columns = outModel->record();
    for (int row = 0; row < outModel->rowCount(); ++row) {
        for (int column = 2; column < columns.count(); ++column) {
            const QModelIndex index = outModel->index(row, column);
            if (outModel->isDirty(index))
                edits[outModel->data(outModel->index(row, 0)).toInt()].insert(
                    columns.fieldName(column), outModel->data(index, Qt::EditRole));
        }
    }
    return edits;
}

void OrderForm::saveOrderItem()
{
    if (!lineSaved())
        return;
}

bool OrderForm::lineSaved()
{
    if (!checkItemInputs())
        return false;
    // What the line held before: restored when the save fails, so that nothing typed is lost.
    const int oldBack = item->back;
    const QString oldReason = item->back_reason;
    if (ui->cbBack->isChecked()) {
        bool ok = false;
        const QString reason
            = QInputDialog::getText(this, tr("提示"), tr("返工原因"), QLineEdit::Normal, item->back_reason, &ok);
        item->back_reason = ok ? reason : QString();
        item->back = 1;
    } else {
        item->back = 0;
        item->back_reason.clear();
    }
    WaitCursor wait;
    DoorModel* door = item->door();
    door->width = NumberField::toInt(ui->leWidth);
    door->height = NumberField::toInt(ui->leHeight);
    door->count = NumberField::toInt(ui->leCount);
    door->up_window = NumberField::toInt(ui->leUpWindow);
    door->down_window = NumberField::toInt(ui->leDownWindow);
    door->door_height = NumberField::toInt(ui->leDoorHeight);
    door->pure = ui->cbLeftForInstall->isChecked() ? 0 : 1;
    door->product_name = ui->cbPdtName->currentText();
    door->design_id = ui->designBox->designId();
    if (ui->rbDoor->isChecked())
        door->setTypeDoor();
    else if (ui->rbDoorHole->isChecked())
        door->setTypeDoorHole();
    door->product_size = ui->lePdtSize->text();
    door->setPicData(openWayPic);
    door->setDropHeight(NumberField::toInt(ui->leDropHeight));
    door->setSuitCount(NumberField::toInt(ui->leSuitCount));
    door->setColor(ui->cbColor->currentText());

    item->name = ui->cbPdtName->currentText();
    item->spec = door->sizeText();
    item->code = ui->lePdtCode->text();
    item->price = NumberField::toDouble(ui->lePrice);
    item->color = ui->cbColor->currentText();
    const LinePricing::Result priced = LinePricing::price(LinePricing::Rule(pricingRule()), *door, item->price,
        NumberField::toDouble(ui->leAreaLimt), item->moneyFixed, item->fixedMoney);
    item->quantity = priced.quantity;
    item->unit = priced.unit;
    item->money = priced.money;
    item->cost = 0;
    item->description = ui->teDesc->toPlainText();
    item->order_id = order->id;

    OrderEntrySave::LineSave line;
    line.item = item;
    line.rowsId = rowsId;
    line.rowEdits = pendingRowEdits();
    line.rowSeen = rowsAsRead(line.rowEdits);
    line.typedStored = typedStored;
    line.madeFrom = madeFrom;
    line.handler = UserModel::currentUser()->username;
    QString error;
    if (!OrderEntrySave::saveLine(line, &error)) {
        item->back = oldBack;
        item->back_reason = oldReason;
        XInfoDlg::information(this, tr("提示"), tr("产品没有保存。") + QLatin1Char('\n') + error);
        return false;
    }
    const int savedId = item->id;
    outModel->revertAll();
    newLineRecord();
    refreshOutItems();
    // The saved line is the one row of the list that changed: the other rows and the captions keep their fit.
    refreshOrderItems(savedId);
    resetUi();
    setWindowModified(true);
    return true;
}

void OrderForm::showInventory()
{
    if (!inventoryDlg)
        inventoryDlg = new InventoryDlg(this);
    inventoryDlg->clearItems();
    for (int row = 0; row < outModel->rowCount(); ++row) {
        const auto text = [this, row](int column) { return outModel->data(outModel->index(row, column)).toString(); };
        // Colour, spec and item name of `out_item`, as they stand.
        inventoryDlg->addMaterial(text(8), text(9), text(10));
    }
    inventoryDlg->filter();
    inventoryDlg->setMessages(shortages);
    inventoryDlg->show();
}

// ---- Saving the order ----------------------------------------------------------------------------

bool OrderForm::hasPendingItem() const
{
    return !ui->leWidth->text().isEmpty() || !ui->leHeight->text().isEmpty() || !ui->leCount->text().isEmpty();
}

bool OrderForm::checkCode()
{
    const QString proposal = OrderModel::newCode(ui->deOrderDate->date());
    // Without the server there is nothing to propose; the save says why it can't store.
    if (proposal.isEmpty() || ui->leOrderCode->text() == proposal)
        return true;
    XQuestionDlg question(this);
    question.setText(tr("系统建议您使用单号%2,是否同意").arg(proposal));
    if (question.ask())
        ui->leOrderCode->setText(proposal);
    return true;
}

void OrderForm::saveOrder()
{
    if (DateField::refuseUnreadable(this))
        return;
    // A line still being entered is saved first; when it cannot be, the order waits for it.
    if (hasPendingItem()) {
        if (!checkRequiredInputs()) {
            XInfoDlg::information(this, tr("提示"),
                tr("订单没有保存。") + QLatin1Char('\n')
                    + tr("正在录入的产品还有必填的内容没有填写，请先填写标红的内容。"));
            return;
        }
        if (!lineSaved())
            return;
    }
    if (ui->leCustomer->text().isEmpty()) {
        ui->leCustomer->setStyleSheet(QString::fromLatin1(RequiredStyle));
        ui->leCustomer->setFocus();
        browseCustomer();
        if (ui->leCustomer->text().isEmpty())
            return;
    } else {
        ui->leCustomer->setStyleSheet(QString());
    }
    if (!editing)
        checkCode();
    WaitCursor wait;
    order->customer = ui->leCustomer->text();
    order->user = UserModel::currentUser()->username;
    order->code = ui->leOrderCode->text();
    order->order_date = ui->deOrderDate->date();
    order->due_date = ui->deDueDate->date();
    order->note = ui->teNote->toPlainText();
    OrderEntrySave::Order save;
    save.order = order;
    save.handler = order->user;
    QString error;
    if (!OrderEntrySave::saveOrder(save, &error)) {
        XInfoDlg::information(this, tr("提示"), tr("订单没有保存。") + QLatin1Char('\n') + error);
        return;
    }
    refreshOrderItems();
    resetUi();
    emit saved();
    accept();
}
