// The HTML fragments of an order line's cutting list that print templates are filled with.
#include "orderitemmodel.h"

#include "outitemmodel.h"
#include "systemparam.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
QString trItem(const char* text)
{
    return QCoreApplication::translate("OrderItemModel", text);
}

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString decimal(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QString cell(const QString& content)
{
    return QStringLiteral("<td>") + content + QStringLiteral("</td> \n");
}

// An escaped text, or a non-breaking space when it is empty.
QString orSpace(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("&nbsp;") : esc(text);
}

// The quantity text of an add-up row: "size*count", or the count alone without a size.
QString addUpRow(const QString& name, const QString& quantity)
{
    return QStringLiteral("<tr><td colspan=\"2\">") + name + QStringLiteral("</td> \n<td colspan=\"2\">") + quantity
        + QStringLiteral("</td> \n</tr>");
}

QString addUpQuantity(const OutItemModel* r)
{
    if (r->size.isEmpty())
        return QString::number(r->count);
    return esc(r->size) + QLatin1Char('*') + QString::number(r->count);
}
}

QList<OutItemText> OrderItemModel::outItemTexts()
{
    QList<OutItemText> texts;
    for (const OutItemModel* r : outItems())
        texts << r->text();
    return texts;
}

QString OrderItemModel::getOutItemTableHtml()
{
    return outItemTableHtml(outItemTexts());
}

QString OrderItemModel::getOutItemTableHtml2()
{
    return outItemTableHtml2(outItemTexts());
}

QString OrderItemModel::outItemTableHtml(const QList<OutItemText>& rows)
{
    QString html = trItem("<tr> \n<td>名称</td> \n<td>尺寸</td> \n<td>数量</td> \n<td>面积</td> \n"
                          "<td>出库小计</td> \n<td>备注</td> \n<td>颜色</td> \n<td>规格</td> \n"
                          "<td>物料名称</td> \n</tr> \n");
    for (const OutItemText& r : rows) {
        html += QStringLiteral("<tr>");
        html += cell(esc(r.name));
        html += cell(esc(r.size));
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

QString OrderItemModel::outItemTableHtml2(const QList<OutItemText>& rows)
{
    const int n = int(rows.size());
    const int span = (n + 1) / 2 + 1;
    QString html = trItem("<tr> \n<td>名称</td> \n<td>尺寸</td> \n<td>面积</td> \n<td>备注</td> \n"
                          "<td rowspan=\"%1\">&nbsp;&nbsp;&nbsp;&nbsp;</td> \n<td>名称</td> \n"
                          "<td>尺寸</td> \n<td>面积</td> \n<td>备注</td> \n</tr> \n")
                       .arg(span);
    auto half = [](const OutItemText& r) {
        return cell(esc(r.name)) + cell(esc(r.sizeText()))
            + cell(r.area > 0 ? decimal(r.area) : QStringLiteral("&nbsp;")) + cell(esc(r.note));
    };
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
    return qMin(SystemParam::getWorkForm4colRow(), OrderItemModel::maxAddUpFirstRows - 1);
}
}

QString OrderItemModel::getOutItemRowsHtml()
{
    const int last = addUpLast();
    if (last < 0)
        return QString();
    const QList<OutItemModel*> rows = getNonGlassOutItems();
    QString html;
    for (int i = 0; i <= last; ++i) {
        if (i < rows.size())
            html += addUpRow(esc(rows.at(i)->name), addUpQuantity(rows.at(i)));
        else
            html += addUpRow(QStringLiteral("&nbsp;"), QStringLiteral("&nbsp;"));
    }
    return html;
}

QString OrderItemModel::getOutItemRowsExtHtml()
{
    // A first part of fewer than no rows starts the extension at the first row, so every row shows once.
    const int first = qMax(0, addUpLast() + 1);
    const QList<OutItemModel*> rows = getNonGlassOutItems();
    QString html;
    for (int i = first; i < rows.size(); ++i)
        html += addUpRow(esc(rows.at(i)->name), addUpQuantity(rows.at(i)));
    return html;
}

void OrderItemModel::appendHtmlTables(QString& full, QString& twoColumn, QString& firstPart)
{
    ensureTableAttributes();
    const QString open = QStringLiteral("<table ") + tableAttributes + QStringLiteral(">");
    full += open + getOutItemTableHtml() + QStringLiteral("</table>");
    twoColumn += open + getOutItemTableHtml2() + QStringLiteral("</table>");
    firstPart += open + getOutItemRowsHtml() + QStringLiteral("</table>");
}

QString OrderItemModel::getDoorCellsHtml()
{
    QString drop, louvre, lock, package, glass;
    for (const OutItemModel* r : outItems()) {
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

void OrderItemModel::getGlassLists(
    QStringList& names, QStringList& sizes, QStringList& totals, QStringList& colorsAndNotes)
{
    for (const OutItemModel* r : outItems()) {
        if (!r->name.contains(trItem("玻璃")))
            continue;
        names << esc(r->name);
        sizes << trItem("%1=%2").arg(esc(r->size), QString::number(r->count));
        totals << decimal(r->total);
        colorsAndNotes << esc(r->color + QLatin1Char(' ') + r->note);
    }
}

void OrderItemModel::ensureTableAttributes()
{
    if (tableAttributes.isEmpty())
        tableAttributes
            = QStringLiteral("border=\"1\"  cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#000\" width=\"100%\" ");
}
