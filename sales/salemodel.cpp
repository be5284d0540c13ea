#include "salemodel.h"

#include "htmlfill.h"
#include "listpages.h"
#include "manufacturermodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "saleitemmodel.h"
#include "salestockout.h"
#include "stockmove.h"
#include "transactionguard.h"

#include <QSqlDatabase>
#include <QStringList>

namespace {
QString codePrefix(const QDate& date)
{
    return ManufacturerModel::getCurrentCode() + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
}

// The serial after a code: its last piece after "-" plus 1 (a piece that is no number counts 0);
// 1 for an empty code or one without "-".
int serialAfter(const QString& code)
{
    if (code.isEmpty() || !code.contains(QLatin1Char('-')))
        return 1;
    return code.split(QLatin1Char('-')).last().toInt(nullptr, 10) + 1;
}

// The serial after the newest sale of the date by id, not the highest serial of the day.
int serialAfterNewest(const QDate& date)
{
    return serialAfter(RecordSql::value(
        QStringLiteral("SELECT `code` FROM `sale` WHERE `order_date` = ? ORDER BY `id` DESC LIMIT 1"), { date })
                           .toString());
}

// The stored sale's row, before anything of the sale is read: false when it is gone or the statement
// failed (RecordSql::lastStatementFailed() tells which).
bool lockSale(int saleId)
{
    return saleId < 0
        || RecordSql::value(QStringLiteral("SELECT `id` FROM `sale` WHERE `id` = ? FOR UPDATE"), { saleId }).isValid();
}

// The items the sale's lines (stored under the sale or its temporary id) book and the lines of its
// document give back, by id: before the sale takes either code, so that a sale waiting for another
// workstation's item holds no code meanwhile and sales over other items are not held up.
bool lockStock(int saleId, int tempId, int documentId)
{
    return StockMove::lockItemsOf(QStringLiteral("SELECT `inventory_id` FROM `sale_item` WHERE `sale_id` IN (?, ?) "
                                                 "UNION SELECT `inventory_id` FROM `stock_out_item` WHERE "
                                                 "`stock_out_id` = ? AND `inventory_type` = 0"),
        { saleId, tempId, documentId });
}

bool codeStored(const QString& code)
{
    return RecordSql::value(QStringLiteral("SELECT 1 FROM `sale` WHERE `code` = ? LIMIT 1"), { code }).isValid();
}

QDate codeDay(const QDate& date)
{
    return date.isValid() ? date : QDate::currentDate();
}
}

SaleModel::SaleModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("sale"));
    const QList<QPair<const char*, QString>> captions {
        { "code", tr("单号") },
        { "customer", tr("客户") },
        { "money_sum", tr("总金额") },
        { "money_get", tr("实收款") },
        { "pay_status", tr("付款状态") },
        { "order_date", tr("日期") },
        { "priority", tr("优先级") },
        { "note", tr("备注") },
        { "user", tr("经手人") },
        { "print", tr("打印") },
        { "money_cut", tr("优惠") },
        { "sale_type", tr("销售类型") },
    };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second, Qt::EditRole);
}

SaleModel::SaleModel(int saleId)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (saleId >= 0)
        load(saleId);
}

void SaleModel::load(int saleId)
{
    id = saleId;
    if (!loadRecord(saleId))
        id = saleId;
}

bool SaleModel::save()
{
    m_message.clear();
    const QString typed = code;
    const bool wasNew = id < 0;
    TransactionGuard guard;
    if (!guard.isActive()) {
        setSaveError(DatabaseError);
        return false;
    }
    if (code.trimmed().isEmpty()) {
        code = takeCode(order_date);
        if (code.isEmpty()) {
            code = typed;
            setSaveError(DatabaseError);
            return false;
        }
    }
    if (!saveRecord() || !guard.commit()) {
        if (saveError() == NoError)
            setSaveError(DatabaseError);
        guard.rollback();
        code = typed;
        if (wasNew) {
            id = -1;
            forgetStoredRow();
        }
        return false;
    }
    return true;
}

QString SaleModel::saveMessage() const
{
    if (!m_message.isEmpty())
        return m_message;
    if (saveError() == Duplicate)
        return tr("单号 %1 已经存在,请换一个单号。").arg(code);
    return saveErrorText();
}

bool SaleModel::saveWithItems(int tempId, const Booking& book)
{
    const QString typed = code;
    const State before = recordState();
    bool headingStored = false;
    const bool done = RetryingTransaction::run(
        [&] {
            headingStored = false;
            // The sale's row first, then what it reads: a sale another workstation removed stores nothing.
            if (!lockSale(id)) {
                setSaveError(RecordSql::lastStatementFailed() ? DatabaseError : RowMissing);
                return false;
            }
            if (!lockStock(id, tempId, id >= 0 ? stockOutId() : -1) || !save())
                return false;
            if (tempId < 0 && tempId != id
                && !RecordSql::exec(
                    QStringLiteral("UPDATE `sale_item` SET `sale_id` = ? WHERE `sale_id` = ?"), { id, tempId }))
                return false;
            headingStored = true;
            return book ? book(*this) : SaleStockOut::book(*this);
        },
        // A try rolled back: the sale is as before it (a new one new again, its typed code back).
        [&] {
            restoreRecordState(before);
            code = typed;
        });
    if (done)
        return true;
    if (RecordSql::lastRestoreRefused()) {
        markRestoreRefused();
        m_message.clear();
    } else if (RetryingTransaction::lastRefusedBusy()) {
        markBusy();
        m_message.clear();
    } else if (RecordSql::lastServerUnreachable()) {
        // The server went away (the transaction could not even begin): nothing was stored, and the user
        // reads that the office server cannot be reached.
        markUnreachable();
        m_message.clear();
    } else if (headingStored || saveError() == NoError) {
        setSaveError(DatabaseError);
        m_message = tr("保存失败:明细或销售出库没能保存,这张销售单没有任何改动。");
        const QString why = RecordSql::lastError();
        if (!why.isEmpty())
            m_message += QLatin1Char('\n') + why;
    }
    return false;
}

bool SaleModel::bookStockOut(int saleId, const Booking& book)
{
    return RetryingTransaction::run([saleId, &book] {
        if (!RecordSql::value(QStringLiteral("SELECT `id` FROM `sale` WHERE `id` = ? FOR UPDATE"), { saleId })
                 .isValid())
            return false;
        SaleModel sale(saleId);
        return book ? book(sale) : SaleStockOut::book(sale);
    });
}

bool SaleModel::remove(int saleId)
{
    return RetryingTransaction::run([saleId] {
        return saleId >= 0 && lockSale(saleId) && SaleItemModel::removeBySaleId(saleId)
            && RecordSql::exec(QStringLiteral("DELETE FROM `sale` WHERE `id` = ?"), { saleId });
    });
}

QString SaleModel::genCode(const QDate& date)
{
    const QDate day = codeDay(date);
    int serial = serialAfterNewest(day);
    const QVariant issued
        = RecordSql::value(QStringLiteral("SELECT `number` FROM `sale_code` WHERE `day` = ?"), { day });
    if (issued.isValid())
        serial = qMax(serial, issued.toInt() + 1);
    const QString prefix = codePrefix(day);
    while (codeStored(prefix + QString::number(serial)))
        ++serial;
    return prefix + QString::number(serial);
}

QString SaleModel::takeCode(const QDate& date)
{
    const QDate day = codeDay(date);
    TransactionGuard guard;
    if (!guard.isActive())
        return QString();
    // The counter row of the day stays locked until the caller's transaction ends: a second
    // workstation waits here and then counts on from this number.
    if (!RecordSql::exec(QStringLiteral("INSERT INTO `sale_code` (`day`, `number`) VALUES (?, ?) ON DUPLICATE KEY "
                                        "UPDATE `number` = GREATEST(`number` + 1, VALUES(`number`))"),
            { day, serialAfterNewest(day) }))
        return QString();
    const QVariant number
        = RecordSql::value(QStringLiteral("SELECT `number` FROM `sale_code` WHERE `day` = ?"), { day });
    if (!number.isValid())
        return QString();
    // A code typed by hand may already hold the number.
    const QString prefix = codePrefix(day);
    int serial = number.toInt();
    while (codeStored(prefix + QString::number(serial)))
        ++serial;
    if (serial != number.toInt()
        && !RecordSql::exec(QStringLiteral("UPDATE `sale_code` SET `number` = ? WHERE `day` = ?"), { serial, day }))
        return QString();
    return guard.commit() ? prefix + QString::number(serial) : QString();
}

int SaleModel::stockOutId() const
{
    // Only a link to a stock-out line of a sales document counts: a stale link, or one to a line of
    // another kind of document, names no document of this sale.
    const QVariant v = RecordSql::value(
        QStringLiteral("SELECT o.`stock_out_id` FROM `sale_item` s JOIN `stock_out_item` o ON o.`id` = "
                       "s.`stock_out_flag` JOIN `stock_out` d ON d.`id` = o.`stock_out_id` WHERE s.`sale_id` = ? AND "
                       "s.`stock_out_flag` > 0 AND d.`out_type` = ? ORDER BY s.`id` LIMIT 1"),
        { id, QString::fromUtf8(SaleStockOut::OutType) });
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

QString SaleModel::getItemRowsHtml() const
{
    using HtmlFill::esc;
    auto td = [](const QString& v) { return QStringLiteral("<td>") + v + QStringLiteral("</td>"); };
    QString html;
    for (int lineId : SaleItemModel::idsBySaleId(id)) {
        const SaleItemModel line(lineId);
        html += QStringLiteral("<tr>") + td(esc(line.name)) + td(esc(line.spec)) + td(esc(line.color))
            + td(HtmlFill::plain(line.length)) + td(HtmlFill::plain(line.count)) + td(esc(line.unit))
            + td(HtmlFill::plain(line.weight)) + td(HtmlFill::money(line.price)) + td(HtmlFill::money(line.money))
            + td(esc(line.note)) + QStringLiteral("</tr>");
    }
    return html;
}

PrintForms::SaleSheet SaleModel::printSheet(int saleId)
{
    PrintForms::SaleSheet sheet;
    const SaleModel sale(saleId);
    sheet.code = sale.code;
    sheet.customer = sale.customer;
    sheet.note = sale.note;
    sheet.money_sum = sale.money_sum;
    sheet.money_get = sale.money_get;
    sheet.money_cut = sale.money_cut;
    sheet.itemRowsHtml = sale.getItemRowsHtml();
    return sheet;
}

bool SaleModel::select()
{
    return ListPages::select(this, selectStatement());
}

void SaleModel::fetchMore(const QModelIndex& parent)
{
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}
