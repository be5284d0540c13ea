// Texts and labels derived from an order line for print-outs, production steps and statistics.
#include "orderitemmodel.h"

#include "lineprintcount.h"
#include "orderitemlabelmodel.h"
#include "orderitemrow.h"
#include "outitemlabelmodel.h"
#include "outitemmodel.h"
#include "transactionguard.h"

#include <QCoreApplication>

namespace {
// A free function has no translation context of its own, so the class name is given by hand.
QString trItem(const char* text)
{
    return QCoreApplication::translate("OrderItemModel", text);
}

// The word is translated, so row names are matched against the word of the running translation,
// not a fixed text.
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
    // A size of 500*600 with count 3 gives "500*600*3". Both texts go in with one arg() call, so a
    // percent sign in the size is not taken for a placeholder.
    return QStringLiteral("%1*%2").arg(r->size, QString::number(r->count));
}

// Texts of the rows of one kind joined by line breaks, nothing before the first or after the last.
QString joined(const QList<OutItemModel*>& rows, const QString& keyword, QString (*text)(const OutItemModel*))
{
    // Rows of other kinds leave no gap, but a matching row with an empty text still takes its
    // line.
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
    return OrderItemRow::withoutBrackets(description);
}

QString OrderItemModel::getDescriptionHtml() const
{
    // Escaping comes first; the other way round the inserted break tags would be escaped and
    // printed as text.
    return description.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br />"));
}

QString OrderItemModel::joinText() const
{
    // Spaces are removed from a copy, so the stored code is unchanged: name "Door" and code "A 12"
    // give "Door_A12", and a code of spaces alone gives just "Door".
    QString c = code;
    c.remove(QLatin1Char(' '));
    if (c.isEmpty())
        return name;
    return QStringLiteral("%1%2%3").arg(name, QStringLiteral("_"), c);
}

int OrderItemModel::getCountInParens(const QString& text)
{
    // "Door(3)x" splits into "Door" and "3)x", then "3" and "x", giving 3. Only the text after the
    // first bracket counts, so "a(b)(4)" gives 0, as does a missing bracket.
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

// Looks only at the rows already held: being const, it cannot have outItems() read them, so the
// rows must be loaded before.
QList<OutItemModel*> OrderItemModel::getNonGlassOutItems() const
{
    QList<OutItemModel*> out;
    const QString glass = glassKeyword();
    for (OutItemModel* r : m_outItems)
        if (!r->name.contains(glass))
            out << r;
    return out;
}

// Goes through outItems(), which reads the rows when none are held. The pointers returned still
// belong to the line and must not be deleted by the caller.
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
    // Kinds are told by the name alone, so a row whose name contains both keywords counts here and
    // in the glass totals.
    double sum = 0;
    for (const OutItemModel* r : rowsNamed(boardKeyword()))
        sum += r->total;
    return sum;
}

void OrderItemModel::getGlassTotals(double& total, int& count)
{
    // Whatever the caller passed in is overwritten, so sums over several lines must be added up
    // outside.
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
    // The index counts rows of all kinds, so the break depends on the place in the whole list. For
    // a board row followed by a glass row with note "a", the glass notes are "\na", where joined()
    // gives "a".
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
    // Here the break follows the note: a board row ahead of a glass row gives its note and a
    // break, a board row in last place its note alone.
    return byPosition(outItems(), boardKeyword(), true, noteOf);
}

QString OrderItemModel::getBoardSizes()
{
    return byPosition(outItems(), boardKeyword(), false, sizeAndCount);
}

bool OrderItemModel::createOutItemLabels(int itemId, QStringList* refused)
{
    return OutItemLabelModel::createForOrderItem(itemId, refused);
}

bool OrderItemModel::deleteOutItemLabels(int itemId)
{
    return OutItemLabelModel::removeByOrderItem(itemId);
}

bool OrderItemModel::recordPrint(const QList<int>& itemIds, const QString& printName)
{
    TransactionGuard guard;
    bool ok = true;
    // The call stands left of the &&, so each line is still tried after a failure, while ok stays
    // false once it is. The commit is reached only when none failed.
    for (int itemId : itemIds)
        ok = LinePrintCount::record(printName, QStringLiteral("`id` = ?"), { itemId }) && ok;
    return ok && guard.commit();
}

bool OrderItemModel::resaveItems(const QList<int>& itemIds, const QString& printName)
{
    return recordPrint(itemIds, printName);
}

bool OrderItemModel::recordPrintName(const QList<int>& itemIds, const QString& printName)
{
    return recordPrint(itemIds, printName);
}

QString OrderItemModel::getOutItemList()
{
    // Breaks stand only between glass notes, unlike getGlassNotes(), which also counts the rows of
    // other kinds.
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
    // Sums the board rows alone; the glass rows are summed by getOutItemTotalFor().
    return getBoardTotal();
}

void OrderItemModel::getOutItemTotalFor(double& area, int& count)
{
    getGlassTotals(area, count);
}
