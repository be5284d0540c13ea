#include "cutstockout.h"

#include "autostockutil.h"
#include "cutitem.h"
#include "globalparam.h"
#include "inventoryleftmodel.h"
#include "inventorymodel.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "stockunits.h"
#include "warehousemodel.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("StockOutModel", text);
}

QString missing()
{
    return tr("库存不存在");
}

// The nearest candidate within the length tolerance (the lowest id of equally near ones); -1 for none.
template <class T, class Length> int nearest(const QList<T>& list, double wanted, Length lengthOf)
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < list.size(); ++i) {
        const double distance = std::abs(lengthOf(list.at(i)) - wanted);
        if (distance <= StockUnits::lengthTolerance() && distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
}

CutStockOut::CutStockOut(int stockOutId)
    : m_stockOutId(stockOutId)
{
}

CutStockOut::Material& CutStockOut::material(const CutItem& cut, bool* ok)
{
    const QString key = cut.itemName + QChar(0) + cut.spec + QChar(0) + cut.color;
    auto found = m_materials.find(key);
    if (found != m_materials.end())
        return *found;
    Material m;
    QSqlQuery items;
    items.prepare(QStringLiteral("SELECT `id`, `length`, `trash`, `price_in`, `unit`, `warehouse` FROM `inventory` "
                                 "WHERE `name` = ? AND `spec` = ? AND `color` = ? ORDER BY `id`"));
    items.addBindValue(cut.itemName);
    items.addBindValue(cut.spec);
    items.addBindValue(cut.color);
    if (items.exec()) {
        while (items.next())
            m.items << Item { items.value(0).toInt(), items.value(1).toDouble(), items.value(2).toDouble(),
                items.value(3).toDouble(), items.value(4).toString(), items.value(5).toString() };
    } else {
        *ok = false;
    }
    // Locked until the transaction ends: a second workstation cannot take the same piece meanwhile.
    QSqlQuery pieces;
    pieces.prepare(
        QStringLiteral("SELECT `id`, `length`, `length_left`, `trash` FROM `inventory_left` WHERE `name` = ? "
                       "AND `spec` = ? AND `color` = ? ORDER BY `id` FOR UPDATE"));
    pieces.addBindValue(cut.itemName);
    pieces.addBindValue(cut.spec);
    pieces.addBindValue(cut.color);
    if (pieces.exec()) {
        while (pieces.next())
            m.pieces << Piece { pieces.value(0).toInt(), pieces.value(1).toDouble(), pieces.value(2).toDouble(),
                pieces.value(3).toDouble() };
    } else {
        *ok = false;
    }
    return *m_materials.insert(key, m);
}

int CutStockOut::insertLine(const CutItem& cut, int type, int objectId, double length, double quantity,
    const QString& unit, double price, const QString& note)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `name`, `spec`, `color`, "
                             "`length`, `quantity`, `unit`, `price`, `money`, `note`, `out_item_id`, "
                             "`inventory_type`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v : QVariantList { m_stockOutId, objectId, cut.itemName, cut.spec, cut.color, length, quantity,
             unit, price, roundByPrecision(quantity * price, MoneyPrecision), note, cut.id, type })
        q.addBindValue(v);
    if (!q.exec() || !q.lastInsertId().isValid()) {
        qWarning("stock-out line of cutting-list row %d not stored", cut.id);
        return -1;
    }
    return q.lastInsertId().toInt();
}

bool CutStockOut::consumeLeftovers(
    const CutItem& cut, Material& m, const QList<double>& lengths, const QList<int>& numbers, int* remaining)
{
    const double pieceLength = cut.size.toDouble() * 0.001;
    // Each leftover gives exactly the pieces the plan put on it; the rest go to the bars.
    const QList<AutoStockUtil::Assignment> plan
        = AutoStockUtil::leftoverAssignment(lengths, numbers, pieceLength, cut.count, remaining);
    for (const AutoStockUtil::Assignment& a : plan) {
        const int at = nearest(m.pieces, a.length, [](const Piece& p) { return p.left; });
        const double quantity = roundByPrecision(pieceLength * a.pieces, LengthPrecision);
        if (at < 0) {
            if (insertLine(cut, StockOutItemModel::Leftover, -1, 0, quantity, StockUnits::metre(), 0, missing()) < 0)
                return false;
            continue;
        }
        Piece& piece = m.pieces[at];
        const int line = insertLine(cut, StockOutItemModel::Leftover, piece.id, piece.length, quantity,
            StockUnits::metre(), 0, tr("余料%1利用").arg(AutoStockUtil::formatLength(a.length)));
        // The piece was read under lock: whether it falls below its scrap length is known here.
        const double left = roundByPrecision(piece.left - quantity, LengthPrecision);
        if (line < 0 || !StockMove::leftover(piece.id, -quantity, line, left < piece.trash))
            return false;
        piece.left = left;
        if (left < piece.trash)
            m.pieces.removeAt(at);
    }
    return true;
}

bool CutStockOut::stockOutBars(
    const CutItem& cut, Material& m, const QList<double>& lengths, const QList<int>& numbers, int remaining)
{
    const double pieceLength = cut.count > 0 ? cut.total * 0.001 / cut.count : 0;
    for (int i = 0; i < lengths.size() && i < numbers.size(); ++i) {
        const double barLength = lengths.at(i);
        const int bars = numbers.at(i);
        const int at = nearest(m.items, barLength, [](const Item& it) { return it.length; });
        if (at < 0) {
            if (insertLine(cut, StockOutItemModel::Item, -1, barLength, bars, StockUnits::bar(), 0, missing()) < 0)
                return false;
            continue;
        }
        const Item& item = m.items.at(at);
        const QList<double> rests = AutoStockUtil::remainders(pieceLength * remaining, remaining, barLength, bars);
        QString report = AutoStockUtil::tr("产生余料:");
        for (double rest : rests)
            report += AutoStockUtil::formatLength(rest) + QLatin1Char(' ');
        const double quantity = StockUnits::fromBars(bars, item.unit, item.length);
        const int line
            = insertLine(cut, StockOutItemModel::Item, item.id, barLength, quantity, item.unit, item.priceIn, report);
        if (line < 0 || !StockMove::item(item.id, -quantity))
            return false;
        InventoryModel source(-1);
        source.id = item.id;
        source.name = cut.itemName;
        source.spec = cut.spec;
        source.color = cut.color;
        source.unit = item.unit;
        source.length = item.length;
        source.trash = item.trash;
        QList<InventoryLeftModel::Piece> pieces;
        for (double rest : rests)
            pieces << InventoryLeftModel::Piece { rest, line };
        if (!InventoryLeftModel::addPieces(source, pieces, QDate::currentDate()))
            return false;
    }
    return true;
}

int CutStockOut::addPlain(const CutItem& cut, Material& m, bool* ok)
{
    if (m.items.isEmpty()) {
        const int line = insertLine(cut, StockOutItemModel::Item, -1, 0, cut.total, QString(), 0, missing());
        *ok = *ok && line >= 0;
        return line;
    }
    const Item& item = m.items.first();
    const bool profile
        = WarehouseModel::isProfileWarehouse(item.warehouse) || WarehouseModel::isAllWarehouses(item.warehouse);
    const double quantity = StockUnits::fromCutList(cut.total, item.unit, profile, item.length);
    const int line
        = insertLine(cut, StockOutItemModel::Item, item.id, 0, quantity, item.unit, item.priceIn, tr("普通出库"));
    if (line < 0 || !StockMove::item(item.id, -quantity)) {
        *ok = false;
        return -1;
    }
    return line;
}

int CutStockOut::add(const CutItem& cut, bool* ok)
{
    Material& m = material(cut, ok);
    if (!*ok)
        return -1;
    QString text = cut.note;
    QList<double> leftLengths;
    QList<int> leftNumbers;
    const bool leftPart = AutoStockUtil::parseLeftoverPart(text, leftLengths, leftNumbers);
    QList<double> barLengths;
    QList<int> barNumbers;
    const bool barPart = AutoStockUtil::parseBarPart(text, barLengths, barNumbers);
    if (!leftPart && !barPart)
        return addPlain(cut, m, ok);
    int remaining = cut.count;
    if (leftPart && !consumeLeftovers(cut, m, leftLengths, leftNumbers, &remaining))
        *ok = false;
    if (*ok && barPart && !stockOutBars(cut, m, barLengths, barNumbers, remaining))
        *ok = false;
    return -1;
}
