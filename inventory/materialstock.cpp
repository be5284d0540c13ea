/*
 * Collects materials, reads their stock in bulk and answers questions about each by its handle.
 * Callers add() all materials, then load(), then ask; before a load every material looks as if it
 * had no stock. A handle is the position in both the material list and the entry list, and
 * readEach() sends that position through the statement so that each row finds its entry again.
 * plan() uses up loaded leftover pieces, so the order of its calls affects the results.
 */
#include "materialstock.h"

#include "autostockutil.h"
#include "inventorymodel.h"
#include "localsetting.h"
#include "recordsql.h"
#include "stockidentity.h"
#include "stockunits.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {
// Materials per statement: three bound values each stays far below the server's limit of placeholders.
constexpr int kChunk = 1000;
}

int MaterialStock::add(const QString& name, const QString& spec, const QString& color)
{
    // The null character keeps the parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // share a key. Texts that differ only in letter case get handles of their own.
    const QString key = name + QChar(0) + spec + QChar(0) + color;
    const auto known = m_handles.constFind(key);
    if (known != m_handles.constEnd())
        return *known;
    // Both lists grow together, so the index of the new entry is also that of its material.
    m_materials << Material { name, spec, color };
    m_entries << Entry();
    const int handle = int(m_entries.size()) - 1;
    m_handles.insert(key, handle);
    return handle;
}

bool MaterialStock::readEach(const QList<Material>& materials, const QString& columns, const QString& table,
    const QString& condition, const std::function<bool(int, const QSqlQuery&)>& take)
{
    // Every look-up but its number is the same text: made once, not once a material.
    const QString lookUp = QStringLiteral(" AS `material`, %1 FROM `%2` WHERE %3%4")
                               .arg(columns, table, StockIdentity::condition(),
                                   condition.isEmpty() ? QString() : QLatin1Char(' ') + condition);
    // For 2500 materials the statements cover 0 to 999, 1000 to 1999 and 2000 to 2499. An empty
    // list runs none and counts as read.
    for (int from = 0; from < materials.size(); from += kChunk) {
        const int to = std::min(int(materials.size()), from + kChunk);
        QString sql;
        // The 24 allows 11 characters for " UNION ALL ", 7 for "SELECT " and 6 digits of the
        // number. It is only a reserve; a longer text still fits.
        sql.reserve((to - from) * (lookUp.size() + 24));
        QVariantList values;
        values.reserve((to - from) * 3);
        for (int i = from; i < to; ++i) {
            if (i > from)
                sql += QLatin1String(" UNION ALL ");
            // The number is the position in the whole list, not in this chunk, so material 1500
            // comes back as 1500 from the second statement.
            sql += QLatin1String("SELECT ") + QString::number(i) + lookUp;
            const Material& m = materials.at(i);
            // These are the only bound values, so the columns and the extra condition passed in
            // must not contain placeholders.
            values << StockIdentity::values(m.name, m.spec, m.color);
        }
        QSqlQuery q;
        // Has to be set before the query runs; the rows are read once, in order, and need not be
        // cached for going back.
        q.setForwardOnly(true);
        // Run as every statement, so that a failure (the server lost) is what the save tells.
        if (!RecordSql::run(q, sql, values))
            return false;
        while (q.next()) {
            // Rows before a refused one have already been taken, so after a false result the
            // caller's data may be partial.
            if (!take(q.value(0).toInt(), q)) {
                qWarning("stock of materials not read: a row of %s did not read whole", qPrintable(table));
                return notReadWhole();
            }
        }
    }
    return true;
}

bool MaterialStock::notReadWhole()
{
    RecordSql::noteFailed(
        QSqlError(QString(), QCoreApplication::translate("MaterialStock", "材料的库存清单没有完整读出，请稍后再试。"),
            QSqlError::StatementError));
    return false;
}

bool MaterialStock::load(bool pieces)
{
    // A second load starts from empty entries instead of doubling them, and brings back pieces
    // that earlier plans used up. Handles stay valid.
    for (Entry& e : m_entries) {
        e.items.clear();
        e.pieces.clear();
    }
    if (!readEach(m_materials, QStringLiteral("`id`, `quantity`, `waring_quantity`, `length`, `unit`, `warehouse`"),
            QStringLiteral("inventory"), QString(), [this](int at, const QSqlQuery& q) {
                m_entries[at].items << Item { q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toDouble(),
                    q.value(4).toDouble(), q.value(5).toString(), q.value(6).toString() };
                return true;
            }))
        return false;
    // A material's usable pieces as one list: a line's materials have thousands.
    if (pieces
        && !readEach(m_materials,
            QStringLiteral("COUNT(*), GROUP_CONCAT(CAST(%1 AS CHAR), ',' SEPARATOR '')").arg(StockUnits::pieceLength()),
            QStringLiteral("inventory_left"),
            QStringLiteral("AND %1 >= COALESCE(`trash`, 0)").arg(StockUnits::pieceLength()),
            [this](int at, const QSqlQuery& q) {
                // Each length is followed by its own comma, as in "1.2,3.5,", and the row count
                // comes along, so a list cut short by the server can be told from a whole one. A
                // material without pieces still yields a row, with count 0 and a NULL list.
                QList<double> lengths;
                if (!RecordSql::numbers(q.value(2), q.value(1).toLongLong(), &lengths))
                    return false;
                m_entries[at].pieces << lengths;
                return true;
            }))
        return false;
    for (Entry& e : m_entries) {
        // UNION ALL promises no order. Sorting makes first() the item with the lowest id, which
        // kind() and stockState() take to stand for the material.
        std::sort(e.items.begin(), e.items.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
        std::sort(e.pieces.begin(), e.pieces.end());
    }
    return true;
}

const MaterialStock::Entry* MaterialStock::entry(int handle) const
{
    return handle >= 0 && handle < m_entries.size() ? &m_entries.at(handle) : nullptr;
}

bool MaterialStock::exists(int handle) const
{
    const Entry* e = entry(handle);
    return e && !e->items.isEmpty();
}

CutMeasure::Kind MaterialStock::kind(int handle) const
{
    const Entry* e = entry(handle);
    if (!e || e->items.isEmpty())
        return CutMeasure::Unknown;
    const Item& item = e->items.first();
    return CutMeasure::kindOf(item.warehouse, item.unit);
}

int MaterialStock::stockState(int handle, double use) const
{
    const Entry* e = entry(handle);
    if (!e || e->items.isEmpty())
        return InventoryModel::StockUnknown;
    const Item& item = e->items.first();
    // A limit of -1 gives no verdict, whatever the quantity.
    if (item.warning == -1)
        return InventoryModel::StockUnknown;
    const double used
        = StockUnits::fromCutList(use, item.unit, CutMeasure::isProfile(item.warehouse, item.unit), item.length);
    const double available
        = LocalSetting::isGuessQuantityOn() ? InventoryModel::estimatedQuantity(item.id) : item.quantity;
    // What remains must exceed the limit: with 100 available, 20 used and a limit of 80, the stock
    // is already low.
    return available - used > item.warning ? InventoryModel::StockEnough : InventoryModel::StockLow;
}

QString MaterialStock::plan(int handle, double pieceLength, int count, bool wholeBars)
{
    if (handle < 0 || handle >= m_entries.size())
        return QString();
    Entry* e = &m_entries[handle];
    if (count < 1 || e->items.isEmpty() || !CutMeasure::isProfile(e->items.first().warehouse, e->items.first().unit))
        return QString();
    // The planner takes the leftovers it uses out of the list: they are gone for the next row.
    QString leftoverPart;
    // With whole bars the pieces are left untouched, so a later plan can still use them.
    if (!wholeBars)
        AutoStockUtil::leftoverPlan(e->pieces, pieceLength, count, leftoverPart);
    QList<double> bars;
    for (const Item& item : e->items)
        bars << item.length;
    std::sort(bars.begin(), bars.end());
    QString barPart;
    AutoStockUtil::barPlan(bars, pieceLength, count, barPart);
    return leftoverPart + barPart;
}
