// Texts and labels derived from an order line for print-outs, production steps and statistics.
#include "orderitemmodel.h"

#include "customermodel.h"
#include "orderitemlabelmodel.h"
#include "outitemlabelmodel.h"
#include "outitemmodel.h"
#include "recordsql.h"
#include "transactionguard.h"

#include <QCoreApplication>

namespace {
QString trItem(const char* text)
{
    return QCoreApplication::translate("OrderItemModel", text);
}

QString glassKeyword()
{
    return trItem("玻璃");
}

QString boardKeyword()
{
    return trItem("板");
}

QString sizeAndCount(const OutItemModel* r)
{
    return QStringLiteral("%1*%2").arg(r->size, QString::number(r->count));
}

// Texts of the rows of one kind joined by line breaks, nothing before the first or after the last.
QString joined(const QList<OutItemModel*>& rows, const QString& keyword, QString (*text)(const OutItemModel*))
{
    QStringList parts;
    for (const OutItemModel* r : rows)
        if (r->name.contains(keyword))
            parts << text(r);
    return parts.join(QLatin1Char('\n'));
}

QString noteOf(const OutItemModel* r)
{
    return r->note;
}
}

QString OrderItemModel::getPlainDescription() const
{
    QString text = description;
    for (;;) {
        const int open = text.indexOf(QLatin1Char('['));
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            break;
        text.remove(open, close - open + 1);
    }
    return text;
}

QString OrderItemModel::getDescriptionHtml() const
{
    return description.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br />"));
}

QString OrderItemModel::joinText() const
{
    QString c = code;
    c.remove(QLatin1Char(' '));
    if (c.isEmpty())
        return name;
    return QStringLiteral("%1%2%3").arg(name, QStringLiteral("_"), c);
}

int OrderItemModel::getCountInParens(const QString& text)
{
    const QStringList open = text.split(QLatin1Char('('));
    if (open.size() < 2)
        return 0;
    const QStringList close = open.at(1).split(QLatin1Char(')'));
    if (close.size() < 2)
        return 0;
    return close.at(0).toInt();
}

void OrderItemModel::getItemLabels(QString& nameLabel, QString& codeLabel, QString* quantityLabel)
{
    const OrderItemLabelModel captions(OrderItemLabelModel::firstId());
    nameLabel = captions.name;
    codeLabel = captions.code;
    if (quantityLabel)
        *quantityLabel = captions.quantity;
}

QString OrderItemModel::getOrderHeaderHtml(int itemId)
{
    QString nameLabel, codeLabel;
    getItemLabels(nameLabel, codeLabel);
    const QString header = trItem("<tr> \n<td>订单号</td> \n<td>客户</td> \n<td>地址</td> \n<td>电话</td> \n"
                                  "<td>联系人</td> \n<td>%1</td> \n<td>%2</td> \n<td>尺寸</td> \n</tr> \n")
                               .arg(nameLabel.toHtmlEscaped(), codeLabel.toHtmlEscaped());
    QVariantList line;
    RecordSql::loadRow(QStringLiteral("SELECT i.`name`, i.`code`, i.`spec`, o.`code`, o.`customer` FROM "
                                      "`order_item` i LEFT JOIN `order` o ON o.`id` = i.`order_id` WHERE i.`id` = ?"),
        { itemId }, &line);
    const auto value = [&line](int i) { return i < line.size() ? line.at(i).toString() : QString(); };
    const QString customerName = value(4);
    const CustomerModel customer(customerName);
    const QStringList cells { value(3), customerName, customer.address, customer.telephone, customer.linkman, value(0),
        value(1), value(2) };
    QString data = QStringLiteral("<tr> \n");
    for (const QString& c : cells)
        data += QStringLiteral("<td>") + c.toHtmlEscaped() + QStringLiteral("</td> \n");
    data += QStringLiteral("</tr> \n");
    return QStringLiteral("<table border=\"1\" > ") + header + data + QStringLiteral("</table> \n");
}

QList<OutItemModel*> OrderItemModel::getNonGlassOutItems() const
{
    QList<OutItemModel*> out;
    const QString glass = glassKeyword();
    for (OutItemModel* r : m_outItems)
        if (!r->name.contains(glass))
            out << r;
    return out;
}

QList<OutItemModel*> OrderItemModel::rowsNamed(const QString& keyword)
{
    QList<OutItemModel*> out;
    for (OutItemModel* r : outItems())
        if (r->name.contains(keyword))
            out << r;
    return out;
}

double OrderItemModel::getBoardTotal()
{
    double sum = 0;
    for (const OutItemModel* r : rowsNamed(boardKeyword()))
        sum += r->total;
    return sum;
}

void OrderItemModel::getGlassTotals(double& total, int& count)
{
    total = 0;
    count = 0;
    for (const OutItemModel* r : rowsNamed(glassKeyword())) {
        total += r->total;
        count += r->count;
    }
}

namespace {
// Texts of the rows of one kind with a line break before each that is not the first row of all rows
// (or, breakAfter, after each that is not the last row of all rows).
QString byPosition(
    const QList<OutItemModel*>& rows, const QString& keyword, bool breakAfter, QString (*text)(const OutItemModel*))
{
    QString out;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i)->name.contains(keyword))
            continue;
        if (!breakAfter && i != 0)
            out += QLatin1Char('\n');
        out += text(rows.at(i));
        if (breakAfter && i != rows.size() - 1)
            out += QLatin1Char('\n');
    }
    return out;
}
}

QString OrderItemModel::getGlassNotes()
{
    return byPosition(outItems(), glassKeyword(), false, noteOf);
}

QString OrderItemModel::getGlassSizes()
{
    return byPosition(outItems(), glassKeyword(), false, sizeAndCount);
}

QString OrderItemModel::getBoardNotes()
{
    return byPosition(outItems(), boardKeyword(), true, noteOf);
}

QString OrderItemModel::getBoardSizes()
{
    return byPosition(outItems(), boardKeyword(), false, sizeAndCount);
}

QString OrderItemModel::getGlassSizesHtml(QString* breaks)
{
    const QList<OutItemModel*> rows = outItems();
    const QString glass = glassKeyword();
    QString out;
    for (int i = 0; i < rows.size(); ++i) {
        const OutItemModel* r = rows.at(i);
        if (!r->name.contains(glass))
            continue;
        if (r->name == glass)
            out += sizeAndCount(r).toHtmlEscaped();
        else
            out += QStringLiteral("%1*%2:%3")
                       .arg(r->size.toHtmlEscaped(), QString::number(r->count), r->name.toHtmlEscaped());
        if (i != rows.size() - 1) {
            out += QStringLiteral("<br />");
            if (breaks)
                *breaks += QStringLiteral("<br />");
        }
    }
    return out;
}

bool OrderItemModel::createOutItemLabels(int itemId, QStringList* refused)
{
    TransactionGuard guard;
    bool ok = true;
    const QList<OutItemModel*> rows = OutItemModel::loadByOrderItem(itemId);
    for (const OutItemModel* r : rows) {
        if (!(r->area > 0) || r->count < 1)
            continue;
        if (r->count > OutItemLabelModel::kMaxCopies) {
            if (refused)
                *refused << trItem("%1 %2 的数量%3超过%4,没有生成标签")
                                .arg(r->name, r->size, QString::number(r->count),
                                    QString::number(OutItemLabelModel::kMaxCopies));
            continue;
        }
        // One statement per cutting-list row, whatever its count.
        OutItemLabelModel label(-1);
        label.order_item_id = r->order_item_id;
        label.name = r->name;
        label.size = r->size;
        label.area = r->area;
        label.count = r->count;
        label.total = r->total;
        label.note = r->note;
        label.color = r->color;
        label.spec = r->spec;
        label.item_name = r->item_name;
        label.stock_flag = r->stock_flag;
        ok = label.saveCopies(r->count) && ok;
    }
    qDeleteAll(rows);
    return ok && guard.commit();
}

bool OrderItemModel::deleteOutItemLabels(int itemId)
{
    return OutItemLabelModel::removeByOrderItem(itemId);
}

bool OrderItemModel::recordPrint(const QList<int>& itemIds, const QString& printName)
{
    // The count is assigned first, while last_print_type still holds the previous print name.
    TransactionGuard guard;
    bool ok = true;
    for (int itemId : itemIds)
        ok = RecordSql::exec(QStringLiteral("UPDATE `order_item` SET `print_count` = IF(BINARY "
                                            "`last_print_type` = BINARY ?, COALESCE(`print_count`, 0) + 1, 1), "
                                            "`last_print_type` = ? WHERE `id` = ?"),
                 { printName, printName, itemId })
            && ok;
    return ok && guard.commit();
}

QString OrderItemModel::getOutItemList()
{
    return joined(outItems(), glassKeyword(), noteOf);
}

QString OrderItemModel::getOutItemList2()
{
    return joined(outItems(), boardKeyword(), noteOf);
}

QString OrderItemModel::getOutItemSizeList()
{
    return joined(outItems(), glassKeyword(), sizeAndCount);
}

QString OrderItemModel::getOutItemSizeList2()
{
    return joined(outItems(), boardKeyword(), sizeAndCount);
}

double OrderItemModel::getOutItemTotal()
{
    return getBoardTotal();
}

void OrderItemModel::getOutItemTotalFor(double& area, int& count)
{
    getGlassTotals(area, count);
}
