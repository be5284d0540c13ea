/*
 * Builds the HTML pieces of cutting lists from order parts. Most functions return rows or cells
 * for a table that the caller opens and closes; orderHeader() instead returns a whole table and
 * loads the line and its customer itself. Texts from the data are escaped before they are joined,
 * while markup and non-breaking spaces go in as they are. Parts such as glass are recognised by
 * words in their names. The add-up rows come in two portions, addUpRows() and addUpRowsExt(),
 * which share addUpLast() as their boundary.
 */
#include "cuttinglisthtml.h"

#include "customermodel.h"
#include "moneytext.h"
#include "outitemmodel.h"
#include "recordsql.h"
#include "systemparam.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
QString trItem(const char* text)
{
    // The context is fixed to OrderItemModel, so translations must be filed there. The words
    // searched for in part names also pass through here, so matching depends on the installed
    // translation.
    return QCoreApplication::translate("OrderItemModel", text);
}

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString decimal(double v)
{
    return MoneyText::text(v);
}

QString cell(const QString& content)
{
    // Takes finished HTML, so callers escape plain text first. Escaping here would turn "&nbsp;"
    // into visible characters.
    return QStringLiteral("<td>") + content + QStringLiteral("</td> \n");
}

// An escaped text, or a non-breaking space when it is empty.
QString orSpace(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("&nbsp;") : esc(text);
}

// An add-up row: the name over two columns, the quantity over two.
QString addUpRow(const QString& name, const QString& quantity)
{
    return QStringLiteral("<tr><td colspan=\"2\">") + name + QStringLiteral("</td> \n<td colspan=\"2\">") + quantity
        + QStringLiteral("</td> \n</tr>");
}

// The quantity text of an add-up row: "size*count", or the count alone without a size.
QString addUpQuantity(const OutItemModel* r)
{
    if (r->size.isEmpty())
        return QString::number(r->count);
    // A size of "600*800" with a count of 2 gives "600*800*2".
    return esc(r->size) + QLatin1Char('*') + QString::number(r->count);
}
}

QString CuttingListHtml::table(const QList<OutItemText>& rows)
{
    QString html = trItem("<tr> \n<td>名称</td> \n<td>尺寸</td> \n<td>数量</td> \n<td>面积</td> \n"
                          "<td>出库小计</td> \n<td>备注</td> \n<td>颜色</td> \n<td>规格</td> \n"
                          "<td>物料名称</td> \n</tr> \n");
    for (const OutItemText& r : rows) {
        html += QStringLiteral("<tr>");
        html += cell(esc(r.name));
        html += cell(esc(r.size));
        // Count, area and total show a blank cell instead of a number when they are zero or
        // negative.
        html += cell(r.count > 0 ? QString::number(r.count) : QStringLiteral("&nbsp;"));
        html += cell(r.area > 0 ? decimal(r.area) : QStringLiteral("&nbsp;"));
        html += cell(r.total > 0 ? decimal(r.total) : QStringLiteral("&nbsp;"));
        html += QStringLiteral("<td>") + orSpace(r.note) + QStringLiteral("</td>  \n");
        html += cell(orSpace(r.color));
        html += cell(orSpace(r.spec));
        html += cell(orSpace(r.item_name));
        html += QStringLiteral("</tr>");
    }
    return html;
}

QString CuttingListHtml::twoColumnTable(const QList<OutItemText>& rows)
{
    const int n = int(rows.size());
    // The spacer cell in the middle spans the header and all body rows: 5 parts need 3 body rows,
    // so (5 + 1) / 2 + 1 gives 4. Body rows therefore write no spacer of their own.
    const int span = (n + 1) / 2 + 1;
    QString html = trItem("<tr> \n<td>名称</td> \n<td>尺寸</td> \n<td>面积</td> \n<td>备注</td> \n"
                          "<td rowspan=\"%1\">&nbsp;&nbsp;&nbsp;&nbsp;</td> \n<td>名称</td> \n"
                          "<td>尺寸</td> \n<td>面积</td> \n<td>备注</td> \n</tr> \n")
                       .arg(span);
    // One half is four cells wide; the filler for a missing right half must repeat as many.
    auto half = [](const OutItemText& r) {
        return cell(esc(r.name)) + cell(esc(r.sizeText()))
            + cell(r.area > 0 ? decimal(r.area) : QStringLiteral("&nbsp;")) + cell(esc(r.note));
    };
    // Parts run from left to right, 2k and 2k + 1 in row k. With 5 parts the third row holds part
    // 4 and four blank cells.
    for (int k = 0; 2 * k < n; ++k) {
        html += QStringLiteral("<tr>") + half(rows.at(2 * k));
        if (2 * k + 1 < n)
            html += half(rows.at(2 * k + 1));
        else
            html += cell(QStringLiteral("&nbsp;")).repeated(4);
        html += QStringLiteral("</tr>");
    }
    return html;
}

namespace {
// The last position of the first part of the add-up rows (-1 or less: no first part).
int addUpLast()
{
    // The setting is used as a last index, not as a count: 3 means rows 0 to 3, four in all. The
    // cap keeps the first portion within maxAddUpFirstRows rows.
    return qMin(SystemParam::getWorkForm4colRow(), CuttingListHtml::maxAddUpFirstRows - 1);
}
}

QString CuttingListHtml::addUpRows(const QList<OutItemModel*>& nonGlassRows)
{
    const int last = addUpLast();
    if (last < 0)
        return QString();
    QString html;
    // The number of rows is fixed by the setting, not by the data: with last at 3 and two parts,
    // two blank rows follow.
    for (int i = 0; i <= last; ++i) {
        if (i < nonGlassRows.size())
            html += addUpRow(esc(nonGlassRows.at(i)->name), addUpQuantity(nonGlassRows.at(i)));
        else
            html += addUpRow(QStringLiteral("&nbsp;"), QStringLiteral("&nbsp;"));
    }
    return html;
}

QString CuttingListHtml::addUpRowsExt(const QList<OutItemModel*>& nonGlassRows)
{
    // A first part of fewer than no rows starts the extension at the first row, so every row shows once.
    const int first = qMax(0, addUpLast() + 1);
    QString html;
    for (int i = first; i < nonGlassRows.size(); ++i)
        html += addUpRow(esc(nonGlassRows.at(i)->name), addUpQuantity(nonGlassRows.at(i)));
    return html;
}

QString CuttingListHtml::doorCells(const QList<OutItemModel*>& rows)
{
    QString drop, louvre, lock, package, glass;
    // The tests are independent, so a name with two of the words fills two cells, and a later
    // match replaces an earlier one. Words without a match leave an empty cell, which keeps the
    // five columns in place.
    for (const OutItemModel* r : rows) {
        if (r->name.contains(trItem("吊脚")))
            drop = r->size;
        if (r->name.contains(trItem("百叶")))
            louvre = r->size;
        if (r->name.contains(trItem("锁向")))
            lock = r->size;
        if (r->name.contains(trItem("包装")))
            package = r->size;
        if (r->name.contains(trItem("玻璃")))
            glass = r->size + QLatin1Char('*') + QString::number(r->count);
    }
    return cell(esc(drop)) + cell(esc(louvre)) + cell(esc(lock)) + cell(esc(package)) + cell(esc(glass));
}

void CuttingListHtml::glassLists(const QList<OutItemModel*>& rows, QStringList& names, QStringList& sizes,
    QStringList& totals, QStringList& colorsAndNotes)
{
    // The four lists grow in step, so equal positions belong to the same part as long as they had
    // equal lengths before. They are appended to, not cleared.
    for (const OutItemModel* r : rows) {
        if (!r->name.contains(trItem("玻璃")))
            continue;
        names << esc(r->name);
        // The two-argument arg() replaces both marks in one pass, so a percent sign in the size
        // cannot be taken for a mark. Size "500*700" and count 3 give "500*700=3".
        sizes << trItem("%1=%2").arg(esc(r->size), QString::number(r->count));
        totals << decimal(r->total);
        colorsAndNotes << esc(r->color + QLatin1Char(' ') + r->note);
    }
}

QString CuttingListHtml::glassSizes(const QList<OutItemModel*>& rows, QString* breaks)
{
    const QString glass = trItem("玻璃");
    QString out;
    for (int i = 0; i < rows.size(); ++i) {
        const OutItemModel* r = rows.at(i);
        if (!r->name.contains(glass))
            continue;
        // A part named exactly by the glass word shows size and count only, such as "500*700*3"; a
        // longer name is added after a colon.
        if (r->name == glass)
            out += esc(r->size) + QLatin1Char('*') + QString::number(r->count);
        else
            out += QStringLiteral("%1*%2:%3")
                       .arg(r->size.toHtmlEscaped(), QString::number(r->count), r->name.toHtmlEscaped());
        // Each line break written to the result is also appended to breaks when the caller passed
        // it, so an initially empty string ends up with the same number of breaks.
        if (i != rows.size() - 1) {
            out += QStringLiteral("<br />");
            if (breaks)
                *breaks += QStringLiteral("<br />");
        }
    }
    return out;
}

QString CuttingListHtml::defaultTableAttributes()
{
    return QStringLiteral("border=\"1\"  cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#000\" width=\"100%\" ");
}

QString CuttingListHtml::orderHeader(int itemId, const QString& nameLabel, const QString& codeLabel)
{
    const QString header = trItem("<tr> \n<td>订单号</td> \n<td>客户</td> \n<td>地址</td> \n<td>电话</td> \n"
                                  "<td>联系人</td> \n<td>%1</td> \n<td>%2</td> \n<td>尺寸</td> \n</tr> \n")
                               .arg(nameLabel.toHtmlEscaped(), codeLabel.toHtmlEscaped());
    // A line that cannot be loaded leaves this list short, and value() then yields empty texts, so
    // the table still gets its eight cells. The LEFT JOIN keeps a line whose order is missing,
    // with the order's fields empty.
    QVariantList line;
    RecordSql::loadRow(QStringLiteral("SELECT i.`name`, i.`code`, i.`spec`, o.`code`, o.`customer` FROM "
                                      "`order_item` i LEFT JOIN `order` o ON o.`id` = i.`order_id` WHERE i.`id` = ?"),
        { itemId }, &line);
    const auto value = [&line](int i) { return i < line.size() ? line.at(i).toString() : QString(); };
    const QString customerName = value(4);
    // The customer is looked up by the name stored in the order, since the query brings no
    // customer id.
    const CustomerModel customer(customerName);
    // The sequence must match the header titles: order code, customer and contact data first, then
    // the line's name, code and spec under the two given labels and the size title.
    const QStringList cells { value(3), customerName, customer.address, customer.telephone, customer.linkman, value(0),
        value(1), value(2) };
    QString data = QStringLiteral("<tr> \n");
    for (const QString& c : cells)
        data += QStringLiteral("<td>") + c.toHtmlEscaped() + QStringLiteral("</td> \n");
    data += QStringLiteral("</tr> \n");
    return QStringLiteral("<table border=\"1\" > ") + header + data + QStringLiteral("</table> \n");
}
