// The HTML fragments of an order line's cutting list that print templates are filled with.
#include "orderitemmodel.h"

#include "cuttinglisthtml.h"
#include "outitemmodel.h"

// Goes through outItems(), so rows not read yet are loaded here; the order of the rows is kept.
QList<OutItemText> OrderItemModel::outItemTexts()
{
    QList<OutItemText> texts;
    for (const OutItemModel* r : outItems())
        texts << r->text();
    return texts;
}

QString OrderItemModel::getOutItemTableHtml()
{
    return CuttingListHtml::table(outItemTexts());
}

QString OrderItemModel::getOutItemTableHtml2()
{
    return CuttingListHtml::twoColumnTable(outItemTexts());
}

QString OrderItemModel::getOutItemRowsHtml()
{
    // Glass rows are left out here and in the extended variant below, unlike in the two tables
    // above, which take all rows.
    return CuttingListHtml::addUpRows(getNonGlassOutItems());
}

QString OrderItemModel::getOutItemRowsExtHtml()
{
    return CuttingListHtml::addUpRowsExt(getNonGlassOutItems());
}

// Appends to the three texts instead of replacing them, so calls for several lines, one after
// another, build up one page; the caller starts with empty texts.
void OrderItemModel::appendHtmlTables(QString& full, QString& twoColumn, QString& firstPart)
{
    // Must come before the opening tag is put together, which copies the attributes as they are at
    // that moment.
    ensureTableAttributes();
    const QString open = QStringLiteral("<table ") + tableAttributes + QStringLiteral(">");
    full += open + getOutItemTableHtml() + QStringLiteral("</table>");
    twoColumn += open + getOutItemTableHtml2() + QStringLiteral("</table>");
    firstPart += open + getOutItemRowsHtml() + QStringLiteral("</table>");
}

QString OrderItemModel::getDoorCellsHtml()
{
    return CuttingListHtml::doorCells(outItems());
}

void OrderItemModel::getGlassLists(
    QStringList& names, QStringList& sizes, QStringList& totals, QStringList& colorsAndNotes)
{
    CuttingListHtml::glassLists(outItems(), names, sizes, totals, colorsAndNotes);
}

void OrderItemModel::getGlassText(QStringList& names, QStringList& sizes, QStringList& subtotals, QStringList& notes)
{
    // Only the names differ: subtotals receives the totals, and notes the colours together with
    // the notes.
    getGlassLists(names, sizes, subtotals, notes);
}

QString OrderItemModel::getGlassSizesHtml(QString* breaks)
{
    return CuttingListHtml::glassSizes(outItems(), breaks);
}

QString OrderItemModel::getOutItemSizesHtml(QString* second)
{
    return getGlassSizesHtml(second);
}

QString OrderItemModel::getOrderHeaderHtml(int itemId)
{
    QString nameLabel, codeLabel;
    getItemLabels(nameLabel, codeLabel);
    // Only the number comes from the argument; both labels are those of this record.
    return CuttingListHtml::orderHeader(itemId, nameLabel, codeLabel);
}

void OrderItemModel::ensureTableAttributes()
{
    // Attributes set beforehand are kept; the default fills only an empty text.
    if (tableAttributes.isEmpty())
        tableAttributes = CuttingListHtml::defaultTableAttributes();
}
