#include "cutmeasure.h"

#include "globalparam.h"
#include "sizetext.h"
#include "stockunits.h"
#include "warehousemodel.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
QString trMeasure(const char* text)
{
    return QCoreApplication::translate("CutMeasure", text);
}

// A count of whole pieces: what the share of each piece gives, up to the next whole piece (a spare kept), a
// binary remainder aside.
double wholePieces(double amount)
{
    return std::ceil(amount - 1e-9);
}
}

bool CutMeasure::isProfile(const QString& warehouse, const QString& unit)
{
    const QString u = unit.trimmed();
    return (WarehouseModel::isProfileWarehouse(warehouse) || WarehouseModel::isAllWarehouses(warehouse))
        && (u == StockUnits::bar() || u == StockUnits::metre() || u == StockUnits::millimetre());
}

CutMeasure::Kind CutMeasure::kindOf(const QString& warehouse, const QString& unit)
{
    const QString u = unit.trimmed();
    if (u == StockUnits::metre() || u == StockUnits::millimetre() || isProfile(warehouse, u))
        return Length;
    static const QStringList areas { trMeasure("平方"), trMeasure("平方米"), trMeasure("平米"), QStringLiteral("㎡"),
        QStringLiteral("m²"), QStringLiteral("m2") };
    if (areas.contains(u, Qt::CaseInsensitive))
        return Area;
    static const QStringList measures { trMeasure("公斤"), trMeasure("千克"), trMeasure("克"), trMeasure("斤"),
        trMeasure("吨"), trMeasure("升"), trMeasure("毫升"), QStringLiteral("kg"), QStringLiteral("g"),
        QStringLiteral("l"), QStringLiteral("ml") };
    if (measures.contains(u, Qt::CaseInsensitive))
        return Amount;
    return Count;
}

CutMeasure CutMeasure::read(Kind stockKind, const Cells& cells)
{
    CutMeasure m;
    m.cells = cells;
    const bool oneLength = SizeText::length(cells.size, &m.length);
    const bool pane = !oneLength && SizeText::widthHeight(cells.size, &m.width, &m.height);
    m.kind = stockKind;
    if (m.kind == Unknown)
        m.kind = pane || cells.area > 0 ? Area : oneLength ? Length : Count;
    m.sizeRead = m.kind == Length ? oneLength : m.kind == Area ? pane : true;
    if (m.kind != Length)
        m.length = 0;
    if (m.kind != Area || !pane)
        m.width = m.height = 0;
    return m;
}

double CutMeasure::piece() const
{
    if (kind != Length || !sizeRead)
        return 0;
    if (cells.count < 1 || !std::isfinite(cells.total / cells.count))
        return length;
    return std::max(length, cells.total / cells.count);
}

double CutMeasure::perPiece() const
{
    return cells.count > 0 ? cells.total / cells.count : 0;
}

QString CutMeasure::sizeText() const
{
    if (kind == Length && sizeRead)
        return SizeText::lengthText(length);
    if (kind == Area && sizeRead)
        return SizeText::lengthText(width) + QLatin1Char('*') + SizeText::lengthText(height);
    return cells.size;
}

CutMeasure::Cells CutMeasure::follow(Kind stockKind, const Cells& before, const Cells& now, int typed, double perPiece)
{
    const CutMeasure was = read(stockKind, before);
    Cells out = before;
    if (typed & SizeTyped)
        out.size = now.size;
    if (typed & AreaTyped)
        out.area = now.area;
    if (typed & CountTyped)
        out.count = now.count;
    if (typed & TotalTyped)
        out.total = now.total;
    const CutMeasure is = read(stockKind, out);
    out.size = is.sizeText();
    const int count = std::max(0, out.count);
    switch (is.kind) {
    case Length: {
        // The allowance each piece carries over its size: what 小计 said over the pieces' length before, or
        // what a typed 小计 says now; never below nothing (小计 is never shorter than the pieces).
        const double each = was.cells.count > 0 ? was.perPiece() : perPiece;
        double allowance = was.kind == Length && was.sizeRead && each > 0 ? std::max(0.0, each - was.length) : 0;
        if (!is.sizeRead)
            break;
        if ((typed & TotalTyped) && count > 0)
            allowance = std::max(0.0, now.total / count - is.length);
        out.total = roundByPrecision((is.length + allowance) * count, LengthPrecision);
        break;
    }
    case Area: {
        if ((typed & SizeTyped) && is.sizeRead && !(typed & AreaTyped))
            out.area = SizeText::paneArea(is.width, is.height);
        if (typed & TotalTyped)
            break;
        // A pane takes its 面积 when that was worked out or typed now; otherwise what each took before.
        const double each = (typed & (SizeTyped | AreaTyped)) || was.cells.count < 1 ? out.area : was.perPiece();
        out.total = each * count;
        break;
    }
    case Count:
    case Amount:
    case Unknown: {
        double total = out.total;
        if (!(typed & TotalTyped)) {
            // A row that had no pieces takes what one took before, or one of the item.
            const double each = was.cells.count > 0 ? was.perPiece() : perPiece > 0 ? perPiece : 1;
            total = each * count;
        }
        // Whole pieces stay whole; a row booked in fractions (as its formula wrote it) is booked by the same rule.
        const bool whole = std::abs(before.total - std::round(before.total)) < 1e-9;
        // Stored as the stock moves by it, without a binary remainder (0.3 × 3 is 0.9).
        out.total = is.kind == Count && whole ? wholePieces(total) : StockUnits::quantity(total);
        break;
    }
    }
    return out;
}
