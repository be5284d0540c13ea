/*
 * Runs the part of a stock document editor that is the same for both kinds: header fields, line
 * total, item picker and the save sequence. bind() has to come first, because the widget pointers
 * in f are null until then. The lines themselves live in the subclass and are reached through
 * virtuals; after they change, refreshItems() redraws the table and puts their sum back into the
 * money field. save() settles the money and whether a code is to be taken, then leaves the writing
 * to store().
 */
#include "stockdocumentform.h"

#include "datefield.h"
#include "editguard.h"
#include "globalparam.h"
#include "itemselectpanel.h"
#include "numberfield.h"
#include "stocklinemodel.h"
#include "stocklinetable.h"
#include "stocktext.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>

StockDocumentForm::StockDocumentForm(QWidget* parent)
    : QDialog(parent)
    , m_edits(new EditGuard(this))
{
}

void StockDocumentForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}

void StockDocumentForm::bind(const Fields& fields, const Kind& kind)
{
    f = fields;
    k = kind;
    f.date->setDate(QDate::currentDate());
    f.handler->setText(UserModel::currentUser()->username);
    StockText::acceptNumbers(f.money);
    connect(f.add, &QToolButton::clicked, this, &StockDocumentForm::showItemSelectPanel);
    connect(f.save, &QPushButton::clicked, this, &StockDocumentForm::save);
    // The save key (Ctrl+S) stores the document as its button does; Enter in its lines does not.
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, f.save, &QPushButton::click);
    connect(f.reset, &QPushButton::clicked, this, &StockDocumentForm::reset);
    // textEdited fires for the user's typing but not for setText(), so the sums written by
    // refreshItems() do not count as typed.
    connect(f.money, &QLineEdit::textEdited, this, [this]() { moneyTyped = true; });
}

void StockDocumentForm::proposeCode(const QString& code)
{
    proposedCode = code;
    f.code->setText(code);
}

void StockDocumentForm::showHeader(const QString& code, const QDate& date, const QString& handler, const QString& note)
{
    proposedCode.clear();
    f.code->setText(code);
    f.date->setDate(date);
    f.handler->setText(handler);
    f.note->setText(note);
}

void StockDocumentForm::showReadOnly(const QString& why)
{
    // The reason is also the flag behind isReadOnly(), so why must not be empty.
    readOnlyReason = why;
    setFieldsReadOnly(true);
}

void StockDocumentForm::setFieldsReadOnly(bool readOnly)
{
    for (QLineEdit* edit : { f.code, f.handler, f.money, f.note })
        edit->setReadOnly(readOnly);
    f.date->setReadOnly(readOnly);
    for (QAbstractButton* button : { static_cast<QAbstractButton*>(f.add), static_cast<QAbstractButton*>(f.del),
             static_cast<QAbstractButton*>(f.save), static_cast<QAbstractButton*>(f.reset) })
        button->setEnabled(!readOnly);
    setKindFieldsReadOnly(readOnly);
    if (readOnly && itemSelectPanel)
        itemSelectPanel->hide();
}

void StockDocumentForm::setWarehouse(const QString& warehouse)
{
    f.warehouse->setText(warehouse);
}

void StockDocumentForm::selectItem(int id)
{
    showItemSelectPanel();
    itemSelectPanel->selectRowById(id);
}

void StockDocumentForm::refreshItems()
{
    const double sum = StockLineTable::fill(f.lines, currentLines(), k.fitColumns);
    f.money->setText(StockText::money(sum));
    moneyTyped = false;
}

void StockDocumentForm::delLine()
{
    if (isReadOnly())
        return;
    const QModelIndex current = f.lines->currentIndex();
    // A row at or past lineCount() has no line behind it, and dropLine() would index outside the
    // list.
    if (!current.isValid() || current.row() >= lineCount()) {
        XInfoDlg::information(this, k.deleteTitle, tr("请选择需要删除的行"));
        return;
    }
    dropLine(current.row());
    refreshItems();
}

void StockDocumentForm::showItemSelectPanel()
{
    // Created once and then reused, so connectPicker() runs a single time and its signals are not
    // connected twice.
    if (!itemSelectPanel) {
        itemSelectPanel = new ItemSelectPanel(this);
        connectPicker(itemSelectPanel);
    }
    itemSelectPanel->show();
    itemSelectPanel->setWarehouse(f.warehouse->text());
}

void StockDocumentForm::save()
{
    if (isReadOnly()) {
        XInfoDlg::information(this, tr("提示"), readOnlyReason);
        return;
    }
    if (!InventoryPrivilege::check(this, isStored() ? k.change : k.write) || DateField::refuseUnreadable(this))
        return;
    // An amount the user did not type is summed from the lines again, not read back from the
    // field's text.
    double money = 0;
    for (const StockLineModel* line : currentLines())
        money += line->money;
    money = roundByPrecision(money, 1);
    if (moneyTyped) {
        // Refused naming the field, never stored as 0.
        if (NumberField::refuseUnacceptable({ f.money }))
            return;
        money = NumberField::toDouble(f.money);
    }
    f.money->setStyleSheet(QString());
    // With a proposal ending in -3 left untouched, store() is asked to take a code; once the user
    // types another, takeCode is false and the typed one stands.
    const bool takeCode = !isStored() && !proposedCode.isEmpty() && f.code->text() == proposedCode;
    QString error;
    if (!store(money, takeCode, &error)) {
        XInfoDlg::information(this, tr("提示"), tr("保存出错") + QLatin1Char('\n') + error);
        return;
    }
    // Dropped only after success: a failed save keeps the proposal, so the next try still asks for
    // a code.
    proposedCode.clear();
    emit saved();
    closeAfterSave();
}

void StockDocumentForm::reset()
{
    // startNew() and startEdit() both pass through here, so showReadOnly() has to follow them or
    // its lock is lifted again.
    if (isReadOnly()) {
        readOnlyReason.clear();
        setFieldsReadOnly(false);
    }
    clearLines();
    refreshItems();
    f.code->clear();
    f.money->setText(QStringLiteral("0"));
    f.note->clear();
    clearKindFields();
}
