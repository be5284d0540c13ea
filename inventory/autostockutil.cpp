#include "autostockutil.h"

#include "globalparam.h"
#include "inventoryleftmodel.h"
#include "inventorymodel.h"
#include "moneytext.h"
#include "recordsql.h"
#include "stockidentity.h"
#include "stockunits.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Lengths closer than this are the same length: floating-point products such as 3 × 1.2 miss 3.6 by
// far less.
constexpr double kSameLength = 1e-9;
constexpr int kRounds = 100;

QString leftoverMarker()
{
    return AutoStockUtil::tr("余");
}

QString barMarker()
{
    return AutoStockUtil::tr("整");
}

// The most pieces that fit, unbounded.
int maxPieces(double stock, double piece)
{
    if (!AutoStockUtil::holds(stock, piece, 1))
        return 0;
    if (piece <= 0)
        return std::numeric_limits<int>::max();
    const double estimate = std::floor(stock / piece);
    int k = estimate >= std::numeric_limits<int>::max() - 1 ? std::numeric_limits<int>::max() - 1
                                                            : std::max(1, int(estimate));
    while (k > 1 && !AutoStockUtil::holds(stock, piece, k))
        --k;
    while (k < std::numeric_limits<int>::max() - 1 && AutoStockUtil::holds(stock, piece, k + 1))
        ++k;
    return k;
}

// The pieces one stock length gives with room for the saw: what piecesFit counts, or beyond its thousand
// as many as are cut.
int piecesGiven(double stock, double piece)
{
    const int fit = AutoStockUtil::piecesFit(stock, piece, AutoStockUtil::Room::SawCut);
    return fit >= 0 ? fit : maxPieces(stock, piece);
}

// One round of the planner, and of the take over the leftovers a plan names: the most pieces (up to
// remaining) that one stock length gives, and the first (shortest) stock length that gives them; -1 when
// none gives a piece.
int chooseStock(const QList<double>& stock, double piece, int remaining, int* pieces)
{
    int best = 0;
    for (double length : stock)
        best = std::max(best, std::min(remaining, piecesGiven(length, piece)));
    *pieces = best;
    if (best < 1)
        return -1;
    for (int i = 0; i < stock.size(); ++i)
        if (AutoStockUtil::holds(stock.at(i), piece, best))
            return i;
    return -1;
}

QString planText(const QString& marker, QList<double> chosen)
{
    if (chosen.isEmpty())
        return QString();
    std::sort(chosen.begin(), chosen.end());
    QStringList items;
    for (int i = 0; i < chosen.size();) {
        int j = i;
        while (j < chosen.size() && chosen.at(j) == chosen.at(i))
            ++j;
        items << QStringLiteral("%1*%2").arg(AutoStockUtil::formatLength(chosen.at(i)), QString::number(j - i));
        i = j;
    }
    return marker + items.join(QLatin1Char('+'));
}

// The first word of a note and the rest behind the blanks that follow it.
QStringList words(const QString& note)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString text = note.trimmed();
    const int end = text.indexOf(blank);
    if (end < 0)
        return { text, QString() };
    return { text.left(end), text.mid(end).trimmed() };
}

// The shape of a plan: a leftover part, a bar part or both, each of entries "length*count" parted by "+";
// a length is digits with a decimal part and an exponent if any, a count is digits.
bool planShaped(const QString& word)
{
    static const QString entry = QStringLiteral("[0-9]+(?:\\.[0-9]*)?(?:[eE]-?[0-9]+)?\\*[0-9]+");
    static const QRegularExpression shape(
        QStringLiteral("^(?:%1%2(?:\\+%2)*)?(?:%3%2(?:\\+%2)*)?$")
            .arg(QRegularExpression::escape(leftoverMarker()), entry, QRegularExpression::escape(barMarker())));
    return !word.isEmpty() && shape.match(word).hasMatch();
}

// Every length a positive finite number and every count at least one (a count past the integers reads 0).
bool allPositive(const QList<double>& lengths, const QList<int>& numbers)
{
    return std::all_of(lengths.begin(), lengths.end(), [](double l) { return std::isfinite(l) && l > 0; })
        && std::all_of(numbers.begin(), numbers.end(), [](int n) { return n >= 1; });
}

bool parsePart(
    QString& text, const QString& marker, const QString& endMarker, QList<double>& lengths, QList<int>& numbers)
{
    text.remove(QLatin1Char(' '));
    if (!text.contains(marker))
        return false;
    const QStringList halves = text.split(marker, Qt::KeepEmptyParts);
    if (halves.size() != 2)
        return false;
    QString part = halves.at(1);
    if (!endMarker.isEmpty()) {
        const int end = part.indexOf(endMarker);
        if (end >= 0)
            part.truncate(end);
    }
    for (const QString& item : part.split(QLatin1Char('+'), Qt::KeepEmptyParts)) {
        const QStringList fields = item.split(QLatin1Char('*'), Qt::KeepEmptyParts);
        if (fields.size() != 2)
            continue;
        lengths << fields.at(0).toDouble();
        numbers << fields.at(1).toInt(nullptr, 10);
    }
    return true;
}
}

AutoStockUtil::AutoStockUtil(QObject* parent)
    : QObject(parent)
{
}

bool AutoStockUtil::holds(double stock, double piece, int k)
{
    return stock - piece * k > kSameLength;
}

int AutoStockUtil::piecesFit(double whole, double piece, Room room)
{
    if (!(piece > 0))
        return -1;
    // The first k whose k pieces do not fit gives k - 1; lengths within a nanometre are one.
    for (int k = 1; k <= 1000; ++k)
        if (room == Room::SawCut ? !holds(whole, piece, k) : piece * k - whole > kSameLength)
            return k - 1;
    return -1;
}

int AutoStockUtil::piecesCut(double stock, double piece)
{
    return piecesFit(stock, piece, Room::SawCut);
}

bool AutoStockUtil::wholeBarsOnly(const QString& note)
{
    return userNoteOf(note).contains(tr("整支"));
}

void AutoStockUtil::leftoverPlan(QList<double>& leftovers, double pieceLength, int& count, QString& out)
{
    if (leftovers.isEmpty())
        return;
    int remaining = count;
    QList<double> taken;
    for (int round = 0; round < kRounds && remaining >= 1; ++round) {
        int pieces = 0;
        const int at = chooseStock(leftovers, pieceLength, remaining, &pieces);
        if (at < 0)
            break;
        taken << leftovers.takeAt(at);
        remaining -= pieces;
    }
    out = planText(leftoverMarker(), taken);
    count = remaining;
}

void AutoStockUtil::barPlan(const QList<double>& bars, double pieceLength, int count, QString& out)
{
    if (bars.isEmpty())
        return;
    int remaining = count;
    QList<double> chosen;
    for (int round = 0; round < kRounds && remaining >= 1; ++round) {
        int pieces = 0;
        const int at = chooseStock(bars, pieceLength, remaining, &pieces);
        if (at < 0)
            break;
        chosen << bars.at(at);
        remaining -= pieces;
    }
    out = planText(barMarker(), chosen);
}

QString AutoStockUtil::materialPlan(
    const QString& name, const QString& spec, const QString& color, double pieceLength, int count)
{
    if (count < 1)
        return QString();
    InventoryModel item(name, spec, color, 0);
    if (item.id < 0 || !item.isProfile())
        return QString();
    QList<double> leftovers = InventoryLeftModel::leftLengths(name, spec, color);
    QString leftoverPart;
    leftoverPlan(leftovers, pieceLength, count, leftoverPart);
    QString barPart;
    barPlan(InventoryModel::lengthsOf(name, spec, color, nullptr, nullptr), pieceLength, count, barPart);
    return leftoverPart + barPart;
}

bool AutoStockUtil::parseLeftoverPart(QString& text, QList<double>& lengths, QList<int>& numbers)
{
    return parsePart(text, leftoverMarker(), barMarker(), lengths, numbers);
}

bool AutoStockUtil::parseBarPart(QString& text, QList<double>& lengths, QList<int>& numbers)
{
    return parsePart(text, barMarker(), QString(), lengths, numbers);
}

bool AutoStockUtil::readPlan(const QString& note, Plan* plan)
{
    // The stock-out reads a plan with the plan text's two readers, over a copy of the note's first word;
    // only a word of a plan's shape with every length and count positive is a plan, so a loose reader's
    // skipped entry or number read as 0 never books stock.
    const QString word = words(note).at(0);
    if (!planShaped(word))
        return false;
    Plan read;
    QString copy = word;
    parseLeftoverPart(copy, read.leftLengths, read.leftNumbers);
    copy = word;
    parseBarPart(copy, read.barLengths, read.barNumbers);
    if (!allPositive(read.leftLengths, read.leftNumbers) || !allPositive(read.barLengths, read.barNumbers))
        return false;
    if (plan)
        *plan = read;
    return true;
}

bool AutoStockUtil::planHolds(const Plan& plan, double pieceLength, int count)
{
    if (count < 1 || !(pieceLength > 0))
        return false;
    int named = 0;
    for (int n : plan.leftNumbers)
        named += n;
    int remaining = count;
    if (leftoverAssignment(plan.leftLengths, plan.leftNumbers, pieceLength, count, &remaining).size() != named)
        return false;
    for (int i = 0; i < plan.barLengths.size() && i < plan.barNumbers.size(); ++i) {
        const int perBar = piecesCut(plan.barLengths.at(i), pieceLength);
        for (int bar = 0; bar < plan.barNumbers.at(i); ++bar) {
            if (remaining < 1 || perBar == 0)
                return false;
            remaining = perBar < 0 ? 0 : std::max(0, remaining - perBar);
        }
    }
    return remaining == 0;
}

QString AutoStockUtil::planOf(const QString& note)
{
    return readPlan(note) ? words(note).at(0) : QString();
}

QString AutoStockUtil::userNoteOf(const QString& note)
{
    return readPlan(note) ? words(note).at(1) : note.trimmed();
}

QString AutoStockUtil::withPlan(const QString& note, const QString& plan)
{
    const QString user = userNoteOf(note);
    if (plan.isEmpty())
        return user;
    return user.isEmpty() ? plan : plan + QLatin1Char(' ') + user;
}

QList<AutoStockUtil::Assignment> AutoStockUtil::leftoverAssignment(
    const QList<double>& lengths, const QList<int>& numbers, double pieceLength, int count, int* remaining)
{
    // The planner's rounds again, over the leftovers it chose: each round picks the same length and
    // the same number of pieces as when the plan was made, since every leftover it preferred is here.
    QList<double> named;
    for (int i = 0; i < lengths.size() && i < numbers.size(); ++i)
        for (int n = 0; n < numbers.at(i); ++n)
            named << lengths.at(i);
    std::sort(named.begin(), named.end());
    QList<Assignment> out;
    int left = count;
    while (left >= 1 && !named.isEmpty()) {
        int pieces = 0;
        const int at = chooseStock(named, pieceLength, left, &pieces);
        if (at < 0)
            break;
        out << Assignment { named.takeAt(at), pieces };
        left -= pieces;
    }
    if (remaining)
        *remaining = std::max(0, left);
    return out;
}

QList<double> AutoStockUtil::remainders(double total, int& count, double stockLength, int stockCount)
{
    QList<double> out;
    if (count < 1)
        return out;
    const double piece = total / count;
    for (int s = 0; s < stockCount && count >= 1; ++s) {
        const int k = std::min(count, piecesGiven(stockLength, piece));
        if (k < 1)
            continue;
        out << stockLength - piece * k;
        count -= k;
    }
    return out;
}

QString AutoStockUtil::leftoverReport(const QList<double>& rests)
{
    QString report = tr("产生余料:");
    for (double rest : rests)
        report += formatLength(rest) + QLatin1Char(' ');
    return report;
}

bool AutoStockUtil::readLeftoverReport(const QString& report, QList<double>* rests)
{
    const QString head = tr("产生余料:");
    if (!report.startsWith(head))
        return false;
    for (const QString& rest : report.mid(head.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double length = rest.toDouble(&ok);
        if (!ok)
            return false;
        *rests << length;
    }
    return true;
}

QString AutoStockUtil::registerLeftovers(
    int inventoryId, double total, int& count, double stockLength, int stockCount, int madeBy)
{
    if (inventoryId < 0 || count < 1)
        return tr("库存不存在");
    // Pieces of an item that is not in stock would belong to nothing.
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `name`, `spec`, `color`, `unit`, `length`, `trash` FROM "
                                           "`inventory` WHERE `id` = ?"),
            { inventoryId }, &row))
        return tr("库存不存在");
    const BarItem item { inventoryId, row.at(0).toString(), row.at(1).toString(), row.at(2).toString(),
        row.at(3).toString(), row.at(4).toDouble(), row.at(5).toDouble() };
    Leftovers pieces;
    const QString report = pieces.add(item, total, count, stockLength, stockCount, madeBy);
    if (!pieces.store())
        qWarning("leftover of item %d not stored", inventoryId);
    return report;
}

QString AutoStockUtil::Leftovers::add(
    const BarItem& item, double total, int& count, double stockLength, int stockCount, int madeBy)
{
    if (item.id < 0 || count < 1)
        return tr("库存不存在");
    const QList<double> rests = remainders(total, count, stockLength, stockCount);
    // The piece keeps the item's bar length, also when the pieces were cut from a leftover; one shorter
    // than the scrap length is listed but not kept.
    const double barLength = StockUnits::metres(item.length);
    const double trash = StockUnits::metres(item.trash);
    const QDate today = QDate::currentDate();
    for (double rest : rests) {
        const double left = StockUnits::metres(rest);
        if (left < trash)
            continue;
        m_rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_values << item.id << item.name << StockIdentity::text(item.spec) << StockIdentity::text(item.color)
                 << item.unit << barLength << left << today << trash << (madeBy > 0 ? QVariant(madeBy) : QVariant())
                 << left;
    }
    return leftoverReport(rests);
}

bool AutoStockUtil::Leftovers::store()
{
    if (m_rows.isEmpty())
        return true;
    const bool stored = RecordSql::exec(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, "
                                                       "`color`, `unit`, `length`, `length_left`, `left_date`, "
                                                       "`trash`, `stock_out_item_id`, `length_made`) VALUES ")
            + m_rows.join(QLatin1String(", ")),
        m_values);
    m_rows.clear();
    m_values.clear();
    return stored;
}

QString AutoStockUtil::formatLength(double length)
{
    return MoneyText::significant(length);
}
