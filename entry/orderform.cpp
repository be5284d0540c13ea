/*
 * Runs the order entry dialog: the order's header fields, the list of its lines, and the inputs
 * and cutting-list rows of the line being entered. A new order and a new line carry temporary
 * negative ids, so lines and rows can be stored and listed before the order itself exists; copying
 * and removing lines goes through OrderEntrySave. The members order, item and rowsId say which
 * records the widgets stand for, and both lists are filtered on these ids, so a change of one
 * needs a refresh after it. Loading a line replaces item and points rowsId at its rows. Leaving
 * the dialog removes lines and rows still under temporary ids.
 */
#include "orderform.h"

#include "appstyle.h"
#include "colormodel.h"
#include "columnfitter.h"
#include "connectionwatch.h"
#include "customerdlg.h"
#include "doorextmodel.h"
#include "doormodel.h"
#include "editguard.h"
#include "globalparam.h"
#include "gridedits.h"
#include "linepricing.h"
#include "localsetting.h"
#include "moneydelegate.h"
#include "moneytext.h"
#include "numberfield.h"
#include "orderentrysave.h"
#include "orderformscript.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "outitemviewtemp.h"
#include "paramlistmodel.h"
#include "systemparam.h"
#include "transactionguard.h"
#include "ui_orderform.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QPixmap>
#include <QSqlQuery>

namespace {
// Per-user checked states of the form's choices, under the button's object name.
void restoreChecked(QAbstractButton* button)
{
    // The key hangs on the button's object name: renaming the button in the form design makes its
    // stored choice unreachable.
    const QString key = button->objectName() + QStringLiteral("/state/checked");
    // A state never stored leaves the form's own default in place.
    const QVariant stored = LocalSetting::value(key);
    if (stored.isValid())
        button->setChecked(stored.toBool());
}

// Counterpart of restoreChecked; both must build the same key.
void saveChecked(QAbstractButton* button)
{
    LocalSetting::setValue(button->objectName() + QStringLiteral("/state/checked"), button->isChecked());
}

}

OrderForm::OrderForm(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::OrderForm)
{
    // The widgets exist only after this call, so the edit guard, the connections and the models
    // have to come later.
    ui->setupUi(this);
    m_edits = new EditGuard(this, ui->groupBox);
    formScript = new OrderFormScript(this);
    // The line's id is drawn first, then the order's.
    item = new OrderItemModel(OrderEntrySave::newTempId());
    item->order_id = -1;
    // The rows of a new line are kept under its own temporary id. Being negative, it makes
    // storeRowEdits write their edits before the list is read again.
    rowsId = item->id;
    order = new OrderModel(OrderEntrySave::newTempId());
    // A form opened while the server was away could propose no code: it asks once the server is back.
    if (ConnectionWatch* watch = ConnectionWatch::current())
        connect(watch, &ConnectionWatch::connectionRestored, this, [this] {
            // Only a new order whose code is still empty gets a proposal, so a code already typed
            // or proposed survives a lost connection.
            if (!editing && ui->leOrderCode->text().isEmpty())
                proposeOrderCode();
        });

    connect(ui->tbMake, &QToolButton::clicked, this, &OrderForm::selectDesign);
    connect(ui->designBox, &QPushButton::clicked, this, &OrderForm::selectDesign);
    // Made through connectRun rather than directly, so that loadOrderItem can switch the automatic
    // run off and on again.
    connectRun(true);
    connect(ui->tbAutoFill, &QToolButton::clicked, this, &OrderForm::runScript);
    connect(ui->tbEditScript, &QToolButton::clicked, this, &OrderForm::editScript);
    connect(ui->pbQuickDesc, &QPushButton::clicked, this, &OrderForm::quickDesc);
    connect(ui->pbSaveOrderItem, &QPushButton::clicked, this, &OrderForm::saveOrderItem);
    connect(ui->pbBrowseCustomer, &QPushButton::clicked, this, &OrderForm::browseCustomer);
    connect(ui->pbInventory, &QPushButton::clicked, this, &OrderForm::showInventory);
    connect(ui->pbWarning, &QPushButton::clicked, this, &OrderForm::showInventory);
    connect(ui->pbSave, &QPushButton::clicked, this, &OrderForm::saveOrder);
    connect(ui->leHeight, &QLineEdit::returnPressed, this, &OrderForm::checkHeight);
    connect(ui->leWidth, &QLineEdit::returnPressed, this, &OrderForm::checkWidth);
    connect(ui->leCount, &QLineEdit::returnPressed, this, &OrderForm::checkCount);
    // textChanged also comes when the program fills the fields, unlike returnPressed, which needs
    // the user's key.
    for (QLineEdit* edit : { ui->leHeight, ui->leWidth, ui->leCount })
        connect(edit, &QLineEdit::textChanged, this, &OrderForm::checkCanMake);
    connect(ui->tbEditOrderItem, &QToolButton::clicked, this, &OrderForm::editOrderItem);
    connect(ui->tbSelectInnerBarScript, &QToolButton::clicked, this, &OrderForm::selectInnerBarScript);
    connect(ui->tbAddOutItem, &QToolButton::clicked, this, &OrderForm::addOutItemRow);
    connect(ui->tbDelOutItem, &QToolButton::clicked, this, &OrderForm::delOutItemRow);
    connect(ui->tbDelOrderItem, &QToolButton::clicked, this, &OrderForm::delOrderItemRow);
    connect(ui->tbCopyOrderItem, &QToolButton::clicked, this, &OrderForm::copyOrderItemRecord);
    connect(ui->tbPdtSetting, &QToolButton::clicked, this, &OrderForm::productSetting);
    connect(ui->tbOpenWayPic, &QToolButton::clicked, this, &OrderForm::browsePicList);
    connect(ui->tbOpenWayPoint, &QToolButton::clicked, this, &OrderForm::browsePicList);
    connect(ui->rbDoor, &QRadioButton::toggled, this, &OrderForm::setDoorMode);
    connect(ui->cbDropHeight, &QCheckBox::toggled, ui->leDropHeight, &QWidget::setEnabled);
    connect(ui->outItemView, &OutItemViewTemp::needEditFormula, this, &OrderForm::editScript);
    connect(ui->tbClearNote, &QToolButton::clicked, ui->outItemView, &OutItemViewTemp::delAllNote);
    ui->leHeight->setFocus();

    // The cast picks the constructor that takes a parent; the one used for item above takes a
    // record id. This instance is the table behind the list, not a single line.
    itemModel = new OrderItemModel(static_cast<QObject*>(this));
    itemModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    ui->orderItemView->setModel(itemModel);
    MoneyDelegate::install(ui->orderItemView);
    ui->orderItemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    outModel = new OutItemModel(static_cast<QObject*>(this));
    // Typed cells stay pending in the model until they are written on purpose. storeRowEdits
    // relies on this to see which cells were typed and to keep them when a write fails.
    outModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    ui->outItemView->setModel(outModel);
    ui->outItemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->outItemView->setToolTip(tr("双击或点击右键可进行编辑"));
    // Both lists are read before columns are hidden, since a header hides only sections it already
    // has. Column 0 holds the record's id, which the code reads even though the user does not see
    // it.
    refreshOrderItems();
    refreshOutItems(true);
    ui->orderItemView->hideColumn(0);
    ui->orderItemView->hideColumn(1);
    for (int column : { 0, 1, 11 })
        ui->outItemView->hideColumn(column);

    resetUi();
    initInputs();

    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The styles belong to the form, which deletes them after its widgets: the tile's formula editor,
    // a child of the tile, draws with the tile's style while it closes.
    for (QWidget* w : { static_cast<QWidget*>(ui->designBox), static_cast<QWidget*>(ui->tbOpenWayPic) }) {
        if (QStyle* style = ownedStyle(QStringLiteral("Fusion"), this))
            w->setStyle(style);
    }
    // The drop-height controls are out of sight but still in use: loadOrderItem fills them from
    // the door and resetUi clears them.
    ui->cbDropHeight->hide();
    ui->leDropHeight->hide();
    ui->leAreaLimt->setValidator(new NumberField::DecimalValidator(this));
    // Turned on by loadOrder; while it is off, a restored connection may propose an order code.
    editing = false;
    ui->cbPrint->hide();
}

OrderForm::~OrderForm()
{
    // The states are read from the widgets, so this has to happen before ui is deleted. The list
    // must match the one in initInputs, or a choice would be stored and not restored, or the
    // reverse.
    for (QAbstractButton* b :
        { static_cast<QAbstractButton*>(ui->rbDoor), static_cast<QAbstractButton*>(ui->rbByDoorHole),
            static_cast<QAbstractButton*>(ui->rbByProductDoor), static_cast<QAbstractButton*>(ui->rbByOther),
            static_cast<QAbstractButton*>(ui->rbByCount), static_cast<QAbstractButton*>(ui->cbNoteMust) })
        saveChecked(b);
    delete item;
    delete order;
    delete ui;
}

// Switches whether the design tile starts the formula by itself. The unique connection keeps a
// repeated connectRun(true) from running the script twice for one signal.
void OrderForm::connectRun(bool on)
{
    if (on)
        connect(ui->designBox, &DesignBox::readyToRun, this, &OrderForm::runScript, Qt::UniqueConnection);
    else
        disconnect(ui->designBox, &DesignBox::readyToRun, this, &OrderForm::runScript);
}

// The id of the line's own record. It can differ from rowsId, under which the rows now in the list
// are stored.
int OrderForm::currentLineId() const
{
    return item->id;
}

int OrderForm::orderId() const
{
    return order->id;
}

bool OrderForm::hasFixedMoney() const
{
    return item->moneyFixed;
}

double OrderForm::fixedMoney() const
{
    return item->fixedMoney;
}

QStringList OrderForm::workSteps() const
{
    return item->workSteps;
}

void OrderForm::setMoney(double value)
{
    item->setMoney(value);
}

void OrderForm::addWorkSteps(const QStringList& names)
{
    item->addWorkSteps(names);
}

// Meant to run once, from the constructor: a second call would create another button group and
// another set of validators.
void OrderForm::initInputs()
{
    ui->pbMore->hide();
    ui->leWidth->setValidator(new NumberField::WholeValidator(this));
    ui->leHeight->setValidator(new NumberField::WholeValidator(this));
    ui->leCount->setValidator(new NumberField::WholeValidator(this));
    ui->lePrice->setValidator(new NumberField::DecimalValidator(this));
    for (QLineEdit* edit : { ui->leUpWindow, ui->leDoorHeight, ui->leDownWindow, ui->leDropHeight, ui->leSuitCount })
        edit->setValidator(new NumberField::WholeValidator(this));
    ui->deOrderDate->setDate(QDate::currentDate());
    // With a due-day count of 7, a form opened on a Monday proposes the Monday after.
    ui->deDueDate->setDate(QDate::currentDate().addDays(SystemParam::getDueDayCount()));
    ui->deOrderDate->setCalendarPopup(true);
    ui->deDueDate->setCalendarPopup(true);
    // Comes after the dates are set, because the proposed code is made from the order date in the
    // field.
    proposeOrderCode();
    pricingGroup = new QButtonGroup(this);
    pricingGroup->setExclusive(true);
    // The button ids are the LinePricing rule values themselves, which lets pricingRule and
    // setPricingRule turn a button into a rule and back without a table.
    pricingGroup->addButton(ui->rbByDoorHole, LinePricing::ByDoorHole);
    pricingGroup->addButton(ui->rbByProductDoor, LinePricing::ByProductDoor);
    pricingGroup->addButton(ui->rbByOther, LinePricing::ByPerimeter);
    pricingGroup->addButton(ui->rbByCount, LinePricing::ByCount);
    ui->cbPdtName->clear();
    ui->cbPdtName->addItems(ParamListModel::productList());
    ui->cbLeftForInstall->setText(tr("是否为安装预留%1mm").arg(g_left_for_install_len));
    QString nameLabel, codeLabel;
    OrderItemModel::getItemLabels(nameLabel, codeLabel);
    if (!nameLabel.isEmpty())
        ui->lPdtName->setText(nameLabel);
    if (!codeLabel.isEmpty())
        ui->lPdtCode->setText(codeLabel);
    // Restored after the group is exclusive. Qt does not uncheck the checked button of such a
    // group, so a stored false leaves the default standing until the button with a stored true
    // takes over.
    for (QAbstractButton* b :
        { static_cast<QAbstractButton*>(ui->rbDoor), static_cast<QAbstractButton*>(ui->rbByDoorHole),
            static_cast<QAbstractButton*>(ui->rbByProductDoor), static_cast<QAbstractButton*>(ui->rbByOther),
            static_cast<QAbstractButton*>(ui->rbByCount), static_cast<QAbstractButton*>(ui->cbNoteMust) })
        restoreChecked(b);
    ui->cbColor->clear();
    // The first entry is a single space, which lets the user pick no colour.
    ui->cbColor->addItem(QStringLiteral(" "));
    ui->cbColor->addItems(ColorModel::colorList());
    if (SystemParam::isWorkFormHor())
        ui->lDesc->setText(tr("备注"));
}

// Clears the inputs of one line only: the customer, dates, order code, pricing rule, product name
// and colour stay. It leaves item and rowsId as they are, so it does not start a new line by
// itself.
void OrderForm::resetUi()
{
    ui->leWidth->clear();
    ui->leHeight->clear();
    ui->leCount->clear();
    ui->designBox->clear();
    ui->teDesc->clear();
    ui->lePrice->clear();
    ui->lePdtCode->clear();
    ui->lePdtSize->clear();
    for (QWidget* w : { static_cast<QWidget*>(ui->lePdtCode), static_cast<QWidget*>(ui->cbPdtName),
             static_cast<QWidget*>(ui->lePrice), static_cast<QWidget*>(ui->teDesc) })
        w->setStyleSheet(QString());
    // Has to be said outright: emptying the size fields calls checkCanMake, but that only ever
    // enables.
    setMakeEnabled(false);
    setOutItemToolsEnabled(false);
    ui->tbEditOrderItem->setChecked(false);
    ui->lWarning->hide();
    ui->pbWarning->hide();
    shortages.clear();
    ui->cbDropHeight->setChecked(false);
    ui->leDropHeight->clear();
    openWayPic.clear();
    ui->tbOpenWayPic->setIcon(QIcon());
    ui->tbOpenWayPic->setText(tr("开启方式图片"));
    ui->designBox->setText(tr("点击选择计算公式"));
    ui->leSuitCount->setText(QStringLiteral("1"));
}

// Goes through direct children only, since Qt disables everything inside a disabled widget along
// with it.
void OrderForm::setMakeEnabled(bool enabled)
{
    // The processing group waits for the sizes, but its design tile opens the catalogue at any time,
    // as the arrow beside the sizes does.
    for (QWidget* w : ui->gbMake->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != ui->designBox)
            w->setEnabled(enabled);
}

void OrderForm::setOutItemToolsEnabled(bool enabled)
{
    ui->tbAddOutItem->setEnabled(enabled);
    ui->tbDelOutItem->setEnabled(enabled);
    ui->tbEditScript->setEnabled(enabled);
    ui->tbSelectInnerBarScript->setEnabled(enabled);
}

// Return leads from height to width to count, and from there to the design choice. An empty field
// keeps the focus, and with a validator set Qt sends returnPressed only for acceptable input.
void OrderForm::checkHeight()
{
    if (!ui->leHeight->text().isEmpty())
        ui->leWidth->setFocus();
}

void OrderForm::checkWidth()
{
    if (!ui->leWidth->text().isEmpty())
        ui->leCount->setFocus();
}

void OrderForm::checkCount()
{
    if (ui->leCount->text().isEmpty())
        return;
    // The row tools are opened before the design is chosen, so they are available even if the user
    // then chooses none.
    setOutItemToolsEnabled(true);
    selectDesign();
}

// Enables the processing group once height, width and count all hold text. It does not disable it
// again; resetUi does that.
void OrderForm::checkCanMake()
{
    if (!ui->leHeight->text().isEmpty() && !ui->leWidth->text().isEmpty() && !ui->leCount->text().isEmpty())
        setMakeEnabled(true);
}

void OrderForm::setDoorMode(bool) { }

// With a changedLineId of 0 or more only that line's row is fitted, which spares measuring the
// whole list; a negative one fits all columns. If the line is not in the list, nothing is fitted.
void OrderForm::refreshOrderItems(int changedLineId)
{
    // For a new order this is its temporary id, so the lines saved before the order are listed as
    // well.
    XSqlTabelModel::refilter(itemModel, QStringLiteral("`order_id` = %1").arg(order->id));
    if (changedLineId < 0) {
        ColumnFitter::fit(ui->orderItemView);
        return;
    }
    for (int row = 0; row < itemModel->rowCount(); ++row) {
        if (itemModel->data(itemModel->index(row, 0)).toInt() == changedLineId) {
            ColumnFitter::fitRow(ui->orderItemView, row);
            return;
        }
    }
}

void OrderForm::refreshOutItems(bool fitColumns)
{
    // Edits of rows being made are kept, also when they cannot be stored now (the list is not read again
    // over them); a stored line's rows change only when the line is saved.
    if (!storeRowEdits())
        return;
    // Filters on rowsId, not on item->id, because rows made anew for a stored line can stand under
    // a temporary id.
    XSqlTabelModel::refilter(outModel, QStringLiteral("`order_item_id` = %1").arg(rowsId));
    if (!fitColumns)
        return;
    // The note column is set 100 wide whatever it holds: measuring its long plan texts first would be lost.
    QList<int> columns;
    for (int column = 0; column < outModel->columnCount(); ++column)
        if (column != 7)
            columns << column;
    ColumnFitter::fit(ui->outItemView, columns);
    ui->outItemView->setColumnWidth(7, 100);
}

// Writes the pending cells of rows under a temporary id. For a stored line it writes nothing and
// returns true, as those edits wait for the line's save. On false the caller must not read the
// list again, or the typed cells would be lost.
bool OrderForm::storeRowEdits(const QList<int>& going)
{
    if (rowsId >= 0)
        return true;
    // Rows about to be removed are reverted first, so a bad value in one of them cannot hold up
    // the write of the others.
    for (int row : going)
        outModel->revertRow(row);
    // Taken before the write, because a successful write leaves no pending cells to tell what was
    // typed.
    const QHash<int, QVariantMap> typed = pendingRowEdits();
    QString why;
    if (GridEdits::save(outModel, &GridEdits::writeRecord<OutItemModel>, &why)) {
        // Only after a successful write are the cells noted as typed, for the line's save to check
        // them later. A column typed and stored twice in the same row is noted once.
        for (auto row = typed.cbegin(); row != typed.cend(); ++row)
            for (const QString& column : row->keys())
                if (!typedStored.value(row.key()).contains(column))
                    typedStored[row.key()] << column;
        return true;
    }
    XInfoDlg::information(this, tr("提示"), tr("材料列表没有保存。") + QLatin1Char('\n') + why);
    return false;
}

void OrderForm::proposeOrderCode()
{
    ui->leOrderCode->setText(OrderModel::newCode(ui->deOrderDate->date()));
}

// The date goes first because proposeOrderCode reads it from the field. Whatever code stood there
// is replaced.
void OrderForm::setOrderDate(const QDate& date)
{
    ui->deOrderDate->setDate(date);
    proposeOrderCode();
}

void OrderForm::lockWithNotice(const QString& notice)
{
    // Disabling the dialog disables every widget in it; the notice can still be read on its label.
    setEnabled(false);
    ui->lMessage->setText(notice);
}

void OrderForm::browseCustomer()
{
    // Made at the first use and kept, so the selected signal is connected once and a choice
    // reaches setCustomer once however often the window is opened.
    if (!customerDlg) {
        customerDlg = new CustomerDlg(this);
        customerDlg->setSelectMode();
        connect(customerDlg, &CustomerDlg::selected, this, &OrderForm::setCustomer);
    }
    customerDlg->show();
    customerDlg->raise();
}

void OrderForm::setCustomer(const QString& name)
{
    ui->leCustomer->setText(name);
}

void OrderForm::showEvent(QShowEvent* event)
{
    ui->leOrderCode->setEnabled(true);
    ui->leHeight->setFocus();
    QDialog::showEvent(event);
}

// By their validators, lePrice and leAreaLimt take decimals and the others whole numbers.
QList<QLineEdit*> OrderForm::numberFields() const
{
    return { ui->leHeight, ui->leWidth, ui->leCount, ui->leUpWindow, ui->leDoorHeight, ui->leDownWindow,
        ui->leDropHeight, ui->leSuitCount, ui->lePrice, ui->leAreaLimt };
}

// Ids of listed lines whose order id, in column 1, is still negative. The list is filtered on one
// order, so for a stored order the result is empty and reject leaves its lines alone.
QList<int> OrderForm::unsavedLineIds() const
{
    QList<int> ids;
    for (int row = 0; row < itemModel->rowCount(); ++row)
        if (itemModel->data(itemModel->index(row, 1)).toInt() < 0)
            ids << itemModel->data(itemModel->index(row, 0)).toInt();
    return ids;
}

void OrderForm::reject()
{
    // Lines saved under an order that is not stored would stay behind with their stock taken out:
    // leaving by the cancel button, Escape or the close button asks first and removes them.
    const QList<int> ids = unsavedLineIds();
    if (!m_edits->mayLeave(
            !ids.isEmpty(), ids.isEmpty() ? QString() : tr("新添加的产品未保存，退出将不保存,是否要退出?")))
        return;
    if (!ids.isEmpty()) {
        QStringList failures;
        // One failure does not end the loop: each line is removed in its own transaction, so the
        // others still give their stock back.
        for (int id : ids) {
            QString error;
            if (!OrderEntrySave::removeLine(id, &error))
                failures << error;
        }
        // A line left behind keeps its stock taken: the user is told and the form stays open.
        if (!failures.isEmpty()) {
            // The list now shows just the lines that remain, and closing again retries them, since
            // their ids are gathered afresh.
            refreshOrderItems();
            XInfoDlg::information(this, tr("提示"),
                tr("新添加的产品没有删除，它们占用的库存没有退回。") + QLatin1Char('\n')
                    + failures.join(QLatin1Char('\n')));
            return;
        }
    }
    // The rows of a line never saved, or the copies of a stored line being changed, go with the form.
    if (rowsId < 0 && !OutItemModel::removeRowsBeingMade(rowsId))
        qWarning("cutting-list rows of unsaved line %d not removed", rowsId);
    // Reached even when the rows above could not be removed, which is only logged;
    // OrderEntrySave::removeAbandoned clears them once this run of the program is gone.
    QDialog::reject();
}

// ---- Stored orders and lines ---------------------------------------------------------------------

void OrderForm::loadOrder(int id)
{
    // Loaded first, because the list's filter and the fields below read from order.
    order->load(id);
    refreshOrderItems();
    ui->leCustomer->setText(order->customer);
    ui->deOrderDate->setDate(order->order_date);
    ui->deDueDate->setDate(order->due_date);
    ui->leOrderCode->setText(order->code);
    ui->teNote->setPlainText(order->note);
    // "[*]" marks the lines stored since the form opened.
    setWindowTitle(tr("编辑订单[*]"));
    // From now on a restored connection proposes no code, even if the stored one is empty.
    editing = true;
}

void OrderForm::editOrderItem()
{
    const QModelIndex current = ui->orderItemView->currentIndex();
    // A click toggles a checkable button by itself, so it is set back when there is no line to
    // edit, and below it is set on even if the click turned it off.
    if (!current.isValid()) {
        ui->tbEditOrderItem->setChecked(false);
        return;
    }
    ui->tbEditOrderItem->setChecked(true);
    loadOrderItem(itemModel->data(itemModel->index(current.row(), 0)).toInt());
}

void OrderForm::selectItemRow(int row)
{
    ui->orderItemView->selectRow(row);
    // The current cell is put in column 2, the first one not hidden; editOrderItem takes its row
    // from the current index.
    ui->orderItemView->setCurrentIndex(itemModel->index(row, 2));
    editOrderItem();
}

// Three outcomes: a readable picture shows as an icon without text, no bytes show the prompt, and
// bytes that cannot be read show neither. The bytes are kept in each case.
void OrderForm::setOpenWayPicture(const QByteArray& bytes)
{
    openWayPic = bytes;
    QPixmap pixmap;
    if (!bytes.isEmpty() && pixmap.loadFromData(bytes)) {
        ui->tbOpenWayPic->setText(QString());
        ui->tbOpenWayPic->setIcon(QIcon(pixmap));
    } else {
        ui->tbOpenWayPic->setIcon(QIcon());
        ui->tbOpenWayPic->setText(bytes.isEmpty() ? tr("开启方式图片") : QString());
    }
}

int OrderForm::pricingRule() const
{
    const int rule = pricingGroup->checkedId();
    // checkedId is -1 when no button of the group is checked, and that becomes NoRule.
    return rule < 0 ? LinePricing::NoRule : rule;
}

void OrderForm::setPricingRule(int rule)
{
    // A rule without a button, such as NoRule, leaves the current choice standing.
    if (QAbstractButton* b = pricingGroup->button(rule))
        b->setChecked(true);
}

// Replaces the line record and fills the inputs from it and its door. The record and rowsId change
// first, as the fields and the final read of the rows depend on them.
void OrderForm::loadOrderItem(int id)
{
    delete item;
    item = new OrderItemModel(id);
    rowsId = item->id;
    // Both maps are keyed by the ids of rows under the former rowsId and would mean nothing for
    // this line.
    typedStored.clear();
    madeFrom.clear();
    DoorModel* door = item->door();
    // A negative value means not set and gives an empty field; 0 is a real value and shows as "0".
    const auto number = [](int v) { return v >= 0 ? QString::number(v) : QString(); };
    ui->leWidth->setText(number(door->width));
    ui->leHeight->setText(number(door->height));
    ui->leCount->setText(number(door->count));
    ui->leUpWindow->setText(number(door->up_window));
    ui->leDoorHeight->setText(number(door->door_height));
    ui->leDownWindow->setText(number(door->down_window));
    ui->lePdtSize->setText(door->product_size);
    // The choices the line was saved with, so that saving it again unchanged changes nothing.
    if (door->type == 1)
        ui->rbDoor->setChecked(true);
    else if (door->type == 2)
        ui->rbDoorHole->setChecked(true);
    // One part above zero is enough: 0, 2000 and 0 check the group, while three zeros or unset
    // parts leave it unchecked.
    ui->gbUpWindow->setChecked(door->up_window > 0 || door->door_height > 0 || door->down_window > 0);
    ui->lePdtCode->setText(item->code);
    // The meaning is turned round: pure equal to 0 checks the allowance for installation.
    ui->cbLeftForInstall->setChecked(door->pure == 0);
    ui->cbPdtName->setEditText(item->name);
    ui->lePrice->setText(MoneyText::text(item->price));
    const int drop = door->getDropHeight();
    ui->leDropHeight->setText(QString::number(drop));
    ui->cbDropHeight->setChecked(drop > 0);
    setOpenWayPicture(door->getPicData());
    ui->leSuitCount->setText(QString::number(door->getSuitCount()));
    const QString color = door->getColor();
    int colorIndex = ui->cbColor->findText(color, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (colorIndex < 0 && !color.isEmpty()) {
        // A colour since removed from the list stays the line's colour.
        ui->cbColor->addItem(color);
        colorIndex = ui->cbColor->count() - 1;
    }
    // A line without a colour finds no entry, and index -1 leaves the box with nothing chosen.
    ui->cbColor->setCurrentIndex(colorIndex);
    ui->cbBack->setChecked(item->back > 0);
    ui->teDesc->setPlainText(item->description);
    // Loading the design may signal readyToRun, and a run here would put fresh results over the
    // stored line. The connection is therefore off until the tile is filled.
    connectRun(false);
    if (door->design_id >= 0)
        ui->designBox->loadInfo(door->design_id);
    else
        ui->designBox->clear();
    connectRun(true);

    double minArea = 0;
    // The rule is worked out from the door and the stored price, quantity, unit and money, with
    // the current choice passed in too. On NoRule the pricing choice and area limit stay as they
    // were.
    const auto rule = LinePricing::ruleOf(
        *door, item->price, item->quantity, item->unit, item->money, LinePricing::Rule(pricingRule()), &minArea);
    if (rule != LinePricing::NoRule) {
        setPricingRule(rule);
        ui->leAreaLimt->setText(MoneyText::text(minArea));
        // A money the formula fixed is kept as long as the formula does not run again.
        const double priced = LinePricing::price(rule, *door, item->price, minArea).money;
        // If the rule gives 360 and the line holds 400, the 400 is handed to setMoney, the same
        // call that OrderForm::setMoney makes. Where both agree, the money is left to the rule.
        if (priced != item->money)
            item->setMoney(item->money);
    }
    // The warning and shortages belonged to what the form showed before.
    ui->lWarning->hide();
    ui->pbWarning->hide();
    shortages.clear();
    setMakeEnabled(true);
    setOutItemToolsEnabled(true);
    ui->tbEditOrderItem->setChecked(true);
    refreshOutItems(true);
}

void OrderForm::copyOrderItemRecord()
{
    const QModelIndex current = ui->orderItemView->currentIndex();
    if (!current.isValid()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要复制的行"));
        return;
    }
    QString error;
    // Copies the line as it is stored, so changes still only in the inputs are not in the copy. A
    // negative result means failure, with the reason in error.
    if (OrderEntrySave::copyLine(
            itemModel->data(itemModel->index(current.row(), 0)).toInt(), UserModel::currentUser()->username, &error)
        < 0)
        XInfoDlg::information(this, tr("提示"), tr("复制失败") + QLatin1Char('\n') + error);
    refreshOrderItems();
}

void OrderForm::delOrderItemRow()
{
    if (!ui->orderItemView->currentIndex().isValid()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要删除的行"));
        return;
    }
    const QModelIndexList rows = ui->orderItemView->selectionModel()->selectedRows(0);
    // The ids are collected before anything is removed, since row numbers do not hold once the
    // list is read again.
    QList<int> ids;
    for (const QModelIndex& index : rows)
        ids << index.data().toInt();
    // A current cell can exist without a selected row; its line is then the one to remove.
    if (ids.isEmpty())
        ids << itemModel->data(itemModel->index(ui->orderItemView->currentIndex().row(), 0)).toInt();
    // A line goes with its stock and steps at once: the user confirms first, as in the line list.
    XQuestionDlg question(tr("您确定要删除第%1个产品吗？").arg(ui->orderItemView->currentIndex().row() + 1), this);
    if (!question.ask())
        return;
    bool entered = false;
    // A line that cannot be removed is reported and skipped, and the rest are still tried.
    for (int id : std::as_const(ids)) {
        QString error;
        if (!OrderEntrySave::removeLine(id, &error)) {
            XInfoDlg::information(this, tr("提示"), tr("删除失败") + QLatin1Char('\n') + error);
            continue;
        }
        if (id == item->id) {
            // The cells typed into its rows went with them.
            outModel->revertAll();
            // Must follow the revert: under a temporary rowsId the refresh below would otherwise
            // try to write pending cells of rows that are gone.
            newLineRecord();
            entered = true;
        }
    }
    // Read again even after failures, so the list shows what is really stored.
    refreshOrderItems();
    // The line being entered keeps its list, and what was typed into it, when another line goes.
    if (entered)
        refreshOutItems();
}
