#include "cutstockout.h"

#include "autostockutil.h"
#include "cutitem.h"
#include "globalparam.h"
#include "materialstock.h"
#include "recordsql.h"
#include "stockclaim.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "stockunits.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace {
QString trStockOut(const char* text)
{
    return QCoreApplication::translate("StockOutModel", text);
}

QString missing()
{
    return trStockOut("库存不存在");
}

// The nearest candidate within the length tolerance (the first of equally near ones); -1 for none.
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

QString marks(int n, const QString& one)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << one;
    return out.join(QLatin1String(", "));
}

// Ids read from the database, as the text of an IN list: integers need no placeholder, and a line
// locks thousands of them.
QString idList(const QList<int>& ids)
{
    QByteArray text;
    text.reserve(ids.size() * 13);
    char digits[12];
    for (int id : ids) {
        if (!text.isEmpty())
            text += ", ";
        text.append(digits, std::to_chars(digits, digits + sizeof digits, id).ptr - digits);
    }
    return QString::fromLatin1(text);
}

// Ids locked by one statement: well below the thousand at which the server turns an IN list into a table
// of its own to join.
constexpr qsizetype kLockBatch = 500;

// "CASE `id` WHEN ? THEN ? ... END" over the map, its values appended.
QString caseOf(const QHash<int, double>& amounts, QVariantList* values, QVariantList* ids)
{
    QString text = QStringLiteral("CASE `id`");
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it) {
        text += QStringLiteral(" WHEN ? THEN ?");
        *values << it.key() << it.value();
        *ids << it.key();
    }
    return text + QStringLiteral(" END");
}
}

CutStockOut::CutStockOut(int stockOutId)
    : m_stockOutId(stockOutId)
{
}

QString CutStockOut::key(const QString& name, const QString& spec, const QString& color)
{
    return name + QChar(0) + spec + QChar(0) + color;
}

bool CutStockOut::load(const QList<CutItem>& cuts)
{
    QStringList keys;
    return read(cuts, &keys) && (keys.isEmpty() || lock(keys));
}

bool CutStockOut::stockOf(const QList<CutItem>& cuts, QList<int>* items, QList<int>* pieces)
{
    CutStockOut stock(-1);
    QStringList keys;
    if (!stock.read(cuts, &keys))
        return false;
    for (const Material& m : std::as_const(stock.m_materials)) {
        for (const Item& item : m.items)
            *items << item.id;
        for (const Piece& piece : m.pieces)
            *pieces << piece.id;
    }
    return true;
}

bool CutStockOut::read(const QList<CutItem>& cuts, QStringList* out)
{
    QList<MaterialStock::Material> materials;
    QStringList& keys = *out;
    for (const CutItem& cut : cuts) {
        const QString k = key(cut.itemName, cut.spec, cut.color);
        if (m_materials.contains(k))
            continue;
        m_materials.insert(k, Material());
        materials << MaterialStock::Material { cut.itemName, cut.spec, cut.color };
        keys << k;
    }
    if (materials.isEmpty())
        return true;
    if (!MaterialStock::readEach(materials,
            QStringLiteral("`id`, `length`, `trash`, `price_in`, `unit`, `warehouse`, `name`, `spec`, `color`"),
            QStringLiteral("inventory"), QString(), [&](int at, const QSqlQuery& q) {
                m_materials[keys.at(at)].items << Item { q.value(1).toInt(), q.value(2).toDouble(),
                    q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toString(), q.value(6).toString(),
                    q.value(7).toString(), q.value(8).toString(), q.value(9).toString() };
                return true;
            }))
        return false;
    // The pieces' ids only, from the material's index alone, as one list per material: their lengths are
    // read when they are locked.
    if (!MaterialStock::readEach(materials, QStringLiteral("COUNT(*), GROUP_CONCAT(`id`, ',' SEPARATOR '')"),
            QStringLiteral("inventory_left"), QString(), [&](int at, const QSqlQuery& q) {
                QList<double> ids;
                if (!RecordSql::numbers(q.value(2), q.value(1).toLongLong(), &ids))
                    return false;
                QList<Piece>& pieces = m_materials[keys.at(at)].pieces;
                for (double id : std::as_const(ids))
                    pieces << Piece { int(id), 0, 0, 0 };
                return true;
            }))
        return false;
    return true;
}

bool CutStockOut::lock(const QStringList& keys)
{
    // What was read is locked by id until the transaction ends, and read again as it stands now: a
    // second workstation that took a piece meanwhile has committed, and one still at work waits here
    // for this one. Locking by id takes no gaps, so neither blocks the other's new leftovers.
    QList<int> itemIds;
    QList<int> pieceIds;
    for (const QString& k : keys) {
        for (const Item& item : std::as_const(m_materials[k].items))
            itemIds << item.id;
        for (const Piece& piece : std::as_const(m_materials[k].pieces))
            pieceIds << piece.id;
    }
    // In id order, as every stock road locks them, and through the key in bounded batches: when the ids
    // are a large share of a table (a few materials hold most pieces of a small firm), or a thousand or
    // more, the server would rather scan it, and a locking scan locks the pieces of every material.
    std::sort(itemIds.begin(), itemIds.end());
    std::sort(pieceIds.begin(), pieceIds.end());
    StockClaim::noteStock(itemIds, pieceIds);
    QSet<int> items;
    // The pieces as they stand now, in id order, looked up by id below: a line's materials have thousands.
    QList<Piece> pieces;
    pieces.reserve(pieceIds.size());
    for (qsizetype from = 0; from < itemIds.size(); from += kLockBatch) {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!RecordSql::run(q,
                QStringLiteral("SELECT `id` FROM `inventory` FORCE INDEX (PRIMARY) WHERE `id` IN (%1) ORDER BY `id` "
                               "FOR UPDATE")
                    .arg(idList(itemIds.mid(from, kLockBatch)))))
            return false;
        while (q.next())
            items.insert(q.value(0).toInt());
    }
    for (qsizetype from = 0; from < pieceIds.size(); from += kLockBatch) {
        QSqlQuery q;
        q.setForwardOnly(true);
        // A line's materials have thousands of pieces: they come as one list of id, length, remaining
        // length and scrap length each (NULL read as 0), locked as they are read.
        if (!RecordSql::run(q,
                QStringLiteral("SELECT COUNT(*), GROUP_CONCAT(`id`, ',', COALESCE(CAST(`length` AS CHAR), '0'), ',', "
                               "COALESCE(CAST(%1 AS CHAR), '0'), ',', COALESCE(CAST(`trash` AS CHAR), '0'), ',' "
                               "SEPARATOR '') FROM `inventory_left` FORCE INDEX (PRIMARY) WHERE `id` IN (%2) FOR "
                               "UPDATE")
                    .arg(StockUnits::pieceLength(), idList(pieceIds.mid(from, kLockBatch)))))
            return false;
        QList<double> values;
        if (!q.next() || !RecordSql::numbers(q.value(1), 4 * q.value(0).toLongLong(), &values)) {
            qWarning("leftover pieces not read whole");
            return MaterialStock::notReadWhole();
        }
        for (qsizetype at = 0; at + 3 < values.size(); at += 4) {
            const Piece p { int(values.at(at)), values.at(at + 1), values.at(at + 2), values.at(at + 3) };
            if (p.left >= p.trash)
                pieces << p;
        }
    }
    const auto byId = [](const Piece& a, const Piece& b) { return a.id < b.id; };
    std::sort(pieces.begin(), pieces.end(), byId);
    for (const QString& k : keys) {
        Material& m = m_materials[k];
        m.items.erase(
            std::remove_if(m.items.begin(), m.items.end(), [&](const Item& item) { return !items.contains(item.id); }),
            m.items.end());
        QList<Piece> now;
        now.reserve(m.pieces.size());
        for (const Piece& piece : std::as_const(m.pieces)) {
            const auto found = std::lower_bound(pieces.cbegin(), pieces.cend(), piece, byId);
            if (found != pieces.cend() && found->id == piece.id)
                now << *found;
        }
        m.pieces = now;
        std::sort(m.items.begin(), m.items.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
        std::sort(m.pieces.begin(), m.pieces.end(), [](const Piece& a, const Piece& b) { return a.id < b.id; });
    }
    return true;
}

int CutStockOut::plan(const CutItem& cut, int type, int objectId, double length, double quantity, const QString& unit,
    double price, const QString& note)
{
    m_lines << Line { cut.id, cut.itemName, cut.spec, cut.color, type, objectId, length, quantity, unit, price, note,
        m_cutFor, Cut {}, Item {} };
    return int(m_lines.size()) - 1;
}

bool CutStockOut::findPlanned(const Material& m, const AutoStockUtil::Plan& plan, QList<int>* pieces) const
{
    for (int i = 0; i < plan.leftLengths.size(); ++i) {
        for (int n = 0; n < plan.leftNumbers.at(i); ++n) {
            // The nearest piece of that length this row has not found yet.
            int best = -1;
            double bestDistance = std::numeric_limits<double>::max();
            for (int at = 0; at < m.pieces.size(); ++at) {
                const double distance = std::abs(m.pieces.at(at).left - plan.leftLengths.at(i));
                if (distance <= StockUnits::lengthTolerance() && distance < bestDistance && !pieces->contains(at)) {
                    best = at;
                    bestDistance = distance;
                }
            }
            if (best < 0)
                return false;
            *pieces << best;
        }
    }
    for (double length : plan.barLengths)
        if (nearest(m.items, length, [](const Item& it) { return it.length; }) < 0)
            return false;
    return true;
}

bool CutStockOut::cutByPlan(const Material& m)
{
    return !m.items.isEmpty() && CutMeasure::isProfile(m.items.first().warehouse, m.items.first().unit);
}

bool CutStockOut::planAgain(const CutItem& cut, const Material& m, AutoStockUtil::Plan* plan, QString* text) const
{
    if (!cutByPlan(m))
        return false;
    const double pieceLength = cut.pieceLength() * 0.001;
    // The user's 整支 asks for whole bars: no leftover is planned for the row.
    QList<double> leftovers;
    if (!AutoStockUtil::wholeBarsOnly(cut.note))
        for (const Piece& p : m.pieces)
            leftovers << p.left;
    std::sort(leftovers.begin(), leftovers.end());
    QList<double> bars;
    for (const Item& item : m.items)
        bars << item.length;
    std::sort(bars.begin(), bars.end());
    int count = cut.count;
    QString leftoverPart;
    AutoStockUtil::leftoverPlan(leftovers, pieceLength, count, leftoverPart);
    QString barPart;
    AutoStockUtil::barPlan(bars, pieceLength, count, barPart);
    if (text)
        *text = leftoverPart + barPart;
    return AutoStockUtil::readPlan(leftoverPart + barPart, plan);
}

void CutStockOut::consumeLeftovers(const CutItem& cut, Material& m, const QList<int>& pieces, int* remaining)
{
    const double pieceLength = cut.pieceLength() * 0.001;
    // The planner's rounds over the pieces found, as long as they stand now: each gives the pieces it
    // holds, the rest go to the bars.
    QList<double> lengths;
    QList<int> ones;
    for (int at : pieces) {
        lengths << m.pieces.at(at).left;
        ones << 1;
    }
    const QList<AutoStockUtil::Assignment> assigned
        = AutoStockUtil::leftoverAssignment(lengths, ones, pieceLength, cut.count, remaining);
    QList<int> taken;
    for (const AutoStockUtil::Assignment& a : assigned) {
        int at = -1;
        for (int p : pieces)
            if (!taken.contains(p) && m.pieces.at(p).left == a.length) {
                at = p;
                break;
            }
        if (at < 0)
            continue;
        taken << at;
        const Piece& piece = m.pieces.at(at);
        const double quantity = StockUnits::metres(pieceLength * a.pieces);
        const int line = plan(cut, StockOutItemModel::Leftover, piece.id, piece.length, quantity, StockUnits::metre(),
            0, trStockOut("余料%1利用").arg(AutoStockUtil::formatLength(a.length)));
        m_pieceTakes[piece.id] += quantity;
        m_pieceTaker[piece.id] = line;
    }
    // A piece this row cut is gone for the rows after it, as when the rows were planned.
    std::sort(taken.begin(), taken.end(), std::greater<int>());
    for (int at : std::as_const(taken))
        m.pieces.removeAt(at);
}

int CutStockOut::stockOutBars(
    const CutItem& cut, Material& m, const QList<double>& lengths, const QList<int>& numbers, int remaining)
{
    // The pieces as the plan cut them: of the row's size and the allowance its total carries.
    const double pieceLength = cut.pieceLength() * 0.001;
    for (int i = 0; i < lengths.size() && i < numbers.size(); ++i) {
        const int at = nearest(m.items, lengths.at(i), [](const Item& it) { return it.length; });
        // The found bar holds its pieces as long as it is; a bar length not in stock still places the
        // pieces the plan gave it, so that the next bar length gets only the rest.
        const double barLength = at < 0 ? lengths.at(i) : m.items.at(at).length;
        const int before = remaining;
        const QList<double> rests
            = AutoStockUtil::remainders(pieceLength * remaining, remaining, barLength, numbers.at(i));
        // Only the bars that hold a piece are booked, however many the plan names.
        const int bars = int(rests.size());
        if (bars < 1)
            continue;
        if (at < 0) {
            plan(cut, StockOutItemModel::Item, -1, barLength, bars, StockUnits::bar(), 0, missing());
            continue;
        }
        const Item& item = m.items.at(at);
        const QString report = AutoStockUtil::leftoverReport(rests);
        const double quantity = StockUnits::fromBars(bars, item.unit, item.length);
        const int line
            = plan(cut, StockOutItemModel::Item, item.id, barLength, quantity, item.unit, item.priceIn, report);
        m_lines[line].cut = Cut { pieceLength * before, before, bars };
        m_lines[line].item = item;
        m_itemTakes[item.id] += quantity;
    }
    return remaining;
}

int CutStockOut::addPlain(const CutItem& cut, Material& m)
{
    if (m.items.isEmpty())
        return plan(cut, StockOutItemModel::Item, -1, 0, cut.total, QString(), 0, missing());
    const Item& item = m.items.first();
    const bool profile = CutMeasure::isProfile(item.warehouse, item.unit);
    // Stored as the stock moves, so that giving the line back restores the stock exactly.
    const double quantity = StockUnits::quantity(StockUnits::fromCutList(cut.total, item.unit, profile, item.length));
    m_itemTakes[item.id] += quantity;
    return plan(cut, StockOutItemModel::Item, item.id, 0, quantity, item.unit, item.priceIn, trStockOut("普通出库"));
}

bool CutStockOut::tooLong(const CutItem& cut, double* longest, bool* asLong) const
{
    const Material m = m_materials.value(key(cut.itemName, cut.spec, cut.color));
    if (cut.count < 1 || !cutByPlan(m))
        return false;
    double bar = 0;
    for (const Item& item : m.items)
        bar = std::max(bar, item.length);
    if (longest)
        *longest = bar;
    const double piece = cut.pieceLength() * 0.001;
    if (asLong)
        *asLong = std::abs(piece - bar) <= StockUnits::lengthTolerance();
    return piece > 0 && AutoStockUtil::piecesCut(bar, piece) == 0;
}

bool CutStockOut::sizeUnread(const CutItem& cut) const
{
    const Material m = m_materials.value(key(cut.itemName, cut.spec, cut.color));
    return cut.count >= 1 && cutByPlan(m) && !(cut.pieceLength() > 0);
}

int CutStockOut::add(const CutItem& cut, bool anew)
{
    m_cutFor = cut.pieces();
    Material& m = m_materials[key(cut.itemName, cut.spec, cut.color)];
    AutoStockUtil::Plan planned;
    QList<int> pieces;
    // A plan is booked as written only while it holds the row's pieces and no more, and every piece and bar
    // length it names is still there (another line may have taken a piece of it meanwhile).
    if (anew || !AutoStockUtil::readPlan(cut.note, &planned)
        || !AutoStockUtil::planHolds(planned, cut.pieceLength() * 0.001, cut.count)
        || (AutoStockUtil::wholeBarsOnly(cut.note) && !planned.leftLengths.isEmpty())
        || !findPlanned(m, planned, &pieces)) {
        pieces.clear();
        QString text;
        const bool found = planAgain(cut, m, &planned, &text) && findPlanned(m, planned, &pieces);
        // The sawyer reads the plan the stock was taken by, or none; what the user noted stays behind it.
        const QString note = AutoStockUtil::withPlan(cut.note, found ? text : QString());
        if (note != cut.note)
            m_notes.insert(cut.id, note);
        if (!found)
            return addPlain(cut, m);
    }
    int remaining = cut.count;
    consumeLeftovers(cut, m, pieces, &remaining);
    remaining = stockOutBars(cut, m, planned.barLengths, planned.barNumbers, remaining);
    // A leftover the plan names within half a millimetre may hold fewer pieces than planned (a plan
    // written by hand): the pieces no part of the plan holds are planned again over what is left.
    if (remaining > 0)
        addRest(cut, m, remaining);
    return -1;
}

void CutStockOut::addRest(const CutItem& cut, Material& m, int count)
{
    // The rest's total as its pieces make it: pieces of the row's size.
    const auto totalOf = [&cut](int pieces) {
        return cut.pieceLength() > 0 ? cut.pieceLength() * pieces : cut.count > 0 ? cut.total / cut.count * pieces : 0;
    };
    CutItem rest = cut;
    rest.total = totalOf(count);
    rest.count = count;
    AutoStockUtil::Plan planned;
    QList<int> pieces;
    if (!planAgain(rest, m, &planned) || !findPlanned(m, planned, &pieces)) {
        addPlain(rest, m);
        return;
    }
    int remaining = rest.count;
    consumeLeftovers(rest, m, pieces, &remaining);
    remaining = stockOutBars(rest, m, planned.barLengths, planned.barNumbers, remaining);
    // An item counted in bars leaves the rack in whole bars: the pieces one plan's rounds of bars do not
    // reach get further rounds, as many as they need, and their bars' remainders are leftovers like any.
    const Item& first = m.items.first();
    if (first.unit == StockUnits::bar() && first.length > 0) {
        for (int before = remaining + 1; remaining > 0 && remaining < before;) {
            before = remaining;
            rest.total = totalOf(remaining);
            rest.count = remaining;
            AutoStockUtil::Plan more;
            QList<int> found;
            if (!planAgain(rest, m, &more) || !findPlanned(m, more, &found))
                break;
            consumeLeftovers(rest, m, found, &remaining);
            remaining = stockOutBars(rest, m, more.barLengths, more.barNumbers, remaining);
        }
    }
    // What not even the new plan places is taken as a plain line, so that no piece goes unbooked.
    if (remaining > 0) {
        rest.total = totalOf(remaining);
        rest.count = remaining;
        addPlain(rest, m);
    }
}

int CutStockOut::lineId(int handle) const
{
    return handle >= 0 && handle < m_ids.size() ? m_ids.at(handle) : -1;
}

bool CutStockOut::flush()
{
    if (!m_notes.isEmpty()) {
        QString notes = QStringLiteral("CASE `id`");
        QVariantList values;
        QVariantList rows;
        for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it) {
            notes += QStringLiteral(" WHEN ? THEN ?");
            values << it.key() << (it.value().isEmpty() ? QVariant() : QVariant(it.value()));
            rows << it.key();
        }
        if (!StockMove::exec(QStringLiteral("UPDATE `out_item` FORCE INDEX (PRIMARY) SET `note` = %1 END WHERE `id` IN "
                                            "(%2)")
                                 .arg(notes, marks(int(rows.size()), QStringLiteral("?"))),
                values + rows))
            return false;
        m_notes.clear();
    }
    if (m_lines.isEmpty())
        return true;
    // The lines, in one statement; their ids come back in the order they were written.
    QVariantList values;
    values.reserve(m_lines.size() * 16);
    for (const Line& l : std::as_const(m_lines))
        values << m_stockOutId << l.objectId << l.name << l.spec << l.color << l.length << l.quantity << l.unit
               << l.price << roundByPrecision(l.quantity * l.price, MoneyPrecision) << l.note << l.cutId << l.type
               << l.cutFor.length << l.cutFor.count << l.cutFor.total;
    QSqlQuery insert;
    insert.setForwardOnly(true);
    if (!RecordSql::run(insert,
            QStringLiteral("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `name`, `spec`, "
                           "`color`, `length`, `quantity`, `unit`, `price`, `money`, `note`, `out_item_id`, "
                           "`inventory_type`, `cut_length`, `cut_count`, `cut_total`) VALUES ")
                + marks(int(m_lines.size()), QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
                + QStringLiteral(" RETURNING `id`"),
            values))
        return false;
    m_ids.clear();
    while (insert.next())
        m_ids << insert.value(0).toInt();
    if (m_ids.size() != m_lines.size()) {
        qWarning("stock-out lines stored without their ids");
        return false;
    }

    // Nothing taken changes nothing, and would not count as a row changed.
    const auto nothing = [](const auto& taken) { return taken.value() == 0; };
    m_pieceTakes.removeIf(nothing);
    m_itemTakes.removeIf(nothing);
    const int d = StockUnits::sumDecimals();
    if (!m_pieceTakes.isEmpty()) {
        QVariantList caseValues;
        QVariantList pieceIds;
        const QString amounts = caseOf(m_pieceTakes, &caseValues, &pieceIds);
        // Every piece is locked: one that did not change is a fault, not a take to pass over.
        int changed = 0;
        // Pieces, and items below, changed by their key, however large a share of the table they are: a scan
        // would lock every material's stock.
        if (!StockMove::exec(QStringLiteral("UPDATE `inventory_left` FORCE INDEX (PRIMARY) SET `length_left` = "
                                            "ROUND(COALESCE(`length_left`, 0) - %1, %2) WHERE `id` IN (%3)")
                                 .arg(amounts, QString::number(d), marks(int(pieceIds.size()), QStringLiteral("?"))),
                caseValues + pieceIds, &changed))
            return false;
        if (changed != pieceIds.size()) {
            qWarning("stock-out: %d of %d leftover pieces taken", changed, int(pieceIds.size()));
            return false;
        }
        // Pieces taken below their scrap length leave the stock, kept for the line that took them last.
        QHash<int, int> takers;
        for (auto it = m_pieceTaker.cbegin(); it != m_pieceTaker.cend(); ++it)
            takers.insert(it.key(), m_ids.at(it.value()));
        if (!StockMove::keepAside(takers))
            return false;
    }
    if (!m_itemTakes.isEmpty()) {
        QVariantList caseValues;
        QVariantList itemIds;
        const QString amounts = caseOf(m_itemTakes, &caseValues, &itemIds);
        int changed = 0;
        if (!StockMove::exec(QStringLiteral("UPDATE `inventory` FORCE INDEX (PRIMARY) SET %1 WHERE `id` IN (%2)")
                                 .arg(StockMove::itemChange(QStringLiteral("-") + amounts),
                                     marks(int(itemIds.size()), QStringLiteral("?"))),
                caseValues + itemIds, &changed))
            return false;
        if (changed != itemIds.size()) {
            qWarning("stock-out: %d of %d stock items taken", changed, int(itemIds.size()));
            return false;
        }
    }
    // What the bars leave becomes leftover pieces of the bars' items, linked to the line that cut them, all
    // in one statement; the items are as they were read and locked.
    AutoStockUtil::Leftovers leftovers;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines.at(i);
        if (l.cut.bars < 1)
            continue;
        int count = l.cut.count;
        leftovers.add({ l.item.id, l.item.name, l.item.spec, l.item.color, l.item.unit, l.item.length, l.item.trash },
            l.cut.total, count, l.length, l.cut.bars, m_ids.at(i));
    }
    return leftovers.store();
}
