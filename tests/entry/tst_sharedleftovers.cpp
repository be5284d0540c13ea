#include "autostockutil.h"
#include "cuttinglistline.h"
#include "dbupgrade.h"
#include "globalparam.h"
#include "gridedits.h"
#include "inventoryleftmodel.h"
#include "materialstock.h"
#include "orderentrysave.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "retryingtransaction.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"
#include "xsqltabelmodel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace RowTest;

namespace {
// The two profiles of the firm's windows and doors: 6 m bars counted in bars, scrap below 0.3 m.
const char* const kProfiles[] = { "框料", "扇料" };
// The bars of each profile at the start.
double g_bars = 30;

// A cutting-list row: the stock item (a profile), the size in millimetres and the number of pieces; for a
// pane of glass its size (width*height) and 面积, and the 小计 where it is not size × count (a formula's
// allowance, a fitting's pieces).
struct Cut {
    QString profile;
    int size;
    int count;
    QString text = QString();
    double area = 0;
    double total = -1;
};

// The glass and the fittings of the day's windows, beside the profiles.
const char* const kGlass = "白玻";
const char* const kHinges = "合页";
// Corner cleats, counted by the piece and kept in the profiles' warehouse: booked as their count, never planned.
const char* const kCleats = "角码";
// Lines saved again with automatic stock-out off: their rows took nothing until the line is saved again.
QSet<int> g_linesWithoutStock;

// The rows a formula makes for a casement window and for a door of those sizes.
QList<Cut> window(int width, int height, int n)
{
    return { { "框料", width, 2 * n }, { "框料", height, 2 * n }, { "扇料", width / 2 - 25, 4 * n },
        { "扇料", height - 50, 4 * n } };
}

QList<Cut> door(int height, int width, int n)
{
    return { { "框料", height, 2 * n }, { "框料", width, n }, { "扇料", height - 50, 2 * n },
        { "扇料", width - 50, 2 * n } };
}

// The rows go in under ownerId as the order form stores a formula's rows: each planned in turn over the
// stock as it stands, with the form's planner.
bool addRows(int ownerId, const QList<Cut>& cuts)
{
    MaterialStock stock;
    QList<int> handles;
    for (const Cut& c : cuts)
        handles << stock.add(c.profile, QStringLiteral("60"), QStringLiteral("白"));
    if (!stock.load(true))
        return false;
    for (int i = 0; i < cuts.size(); ++i) {
        const Cut& c = cuts.at(i);
        const double total = c.total >= 0 ? c.total : double(c.size) * c.count;
        if (!query(
                QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, `total`, "
                               "`note`, `color`, `spec`, `item_name`, `stock_flag`) VALUES (?, '边框', ?, ?, ?, ?, ?, "
                               "'白', '60', ?, -1)"),
                { ownerId, c.text.isEmpty() && c.size > 0 ? QString::number(c.size) : c.text, c.area, c.count, total,
                    stock.plan(
                        handles.at(i), c.count > 0 ? std::max<double>(c.size, total / c.count) * 0.001 : 0, c.count),
                    c.profile })
                 .isActive())
            return false;
    }
    return true;
}

// A new line of the (temporary or stored) order, saved as the order form saves it; its id, -1 when refused.
int saveNewLine(int orderId, const QList<Cut>& cuts, QString* error)
{
    OrderItemModel line(-1);
    line.order_id = orderId;
    line.name = QStringLiteral("平开窗");
    line.code = QStringLiteral("C-1");
    line.quantity = 1;
    line.price = 100;
    line.money = 100;
    line.door()->count = 1;
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = OrderEntrySave::newTempId();
    save.handler = QStringLiteral("王");
    if (!addRows(save.rowsId, cuts))
        return -1;
    return OrderEntrySave::saveLine(save, error) ? line.id : -1;
}

// The stored line saved again with the rows a new run of its formula made (planned while the line still
// holds its stock, as in the form).
bool resaveLine(int lineId, const QList<Cut>& cuts, QString* error)
{
    OrderItemModel line(lineId);
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = OrderEntrySave::newTempId();
    save.handler = QStringLiteral("王");
    return addRows(save.rowsId, cuts) && OrderEntrySave::saveLine(save, error);
}

// The stored line saved with edits of its listed rows in place (row id -> column -> value), as the order
// form's cutting list sends them when the rows themselves stay.
bool editRows(
    int lineId, const QHash<int, QVariantMap>& edits, QString* error, const QHash<int, QVariantMap>& seen = {})
{
    OrderItemModel line(lineId);
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = lineId;
    save.rowEdits = edits;
    save.rowSeen = seen;
    save.handler = QStringLiteral("王");
    return OrderEntrySave::saveLine(save, error);
}

// A new order with its lines, as the form saves it: the lines under its temporary id, then the order.
int saveOrder(const QList<QList<Cut>>& lines, QString* error)
{
    const int temp = OrderEntrySave::newTempId();
    for (const QList<Cut>& cuts : lines)
        if (saveNewLine(temp, cuts, error) < 0)
            return -1;
    OrderModel order(-1);
    order.id = temp;
    order.customer = QStringLiteral("张三");
    order.order_date = QDate::currentDate();
    OrderEntrySave::Order save;
    save.order = &order;
    save.handler = QStringLiteral("王");
    return OrderEntrySave::saveOrder(save, error) ? order.id : -1;
}

// What the bar lines of the profile noted as cut off below its scrap length: "产生余料:" lists every bar's
// remainder, kept or not.
double scrapOfBars(int itemId, double trash)
{
    double scrap = 0;
    for (const QString& note : rows(QStringLiteral("SELECT `note` FROM `stock_out_item` WHERE `inventory_id` = ? "
                                                   "AND COALESCE(`inventory_type`, 0) = 0"),
             { itemId })) {
        if (!note.startsWith(QStringLiteral("产生余料:")))
            continue;
        for (const QString& rest : note.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (rest.toDouble() < trash - 1e-9)
                scrap += rest.toDouble();
    }
    return scrap;
}

// What is wrong with the stock of each profile: its bars taken times their length are the pieces of the
// lines that took stock, the leftovers in stock and what was cut off as scrap (bar remainders below the
// scrap length, pieces kept aside once cut below it); and the leftover records: every maker a bar line of
// the piece's item, every taker's piece there, every piece kept aside kept for a line that took it.
QString stockWrong()
{
    QStringList wrong;
    for (const char* profile : kProfiles) {
        const QStringList item
            = rows(QStringLiteral("SELECT `id`, `quantity`, `length`, `trash` FROM `inventory` WHERE `name` = ?"),
                { profile });
        const QStringList f = item.value(0).split(QLatin1Char('|'));
        const int id = f.value(0).toInt();
        const double taken = (g_bars - f.value(1).toDouble()) * f.value(2).toDouble();
        const double pieces = scalar(
            QStringLiteral(
                "SELECT COALESCE(SUM(o.`count` * GREATEST(o.`size` + 0, o.`total` / o.`count`)), 0) / 1000 FROM "
                "`out_item` o WHERE o.`item_name` = ? AND o.`color` = '白' AND EXISTS (SELECT 1 FROM "
                "`stock_out_item` s WHERE s.`out_item_id` = o.`id`)"),
            { profile })
                                  .toDouble();
        const double leftovers
            = scalar(QStringLiteral("SELECT COALESCE(SUM(`length_left`), 0) FROM `inventory_left` WHERE "
                                    "`inventory_id` = ?"),
                { id })
                  .toDouble();
        const double kept = scalar(QStringLiteral("SELECT COALESCE(SUM(`length_left`), 0) FROM "
                                                  "`inventory_left_removed` WHERE `inventory_id` = ?"),
            { id })
                                .toDouble();
        const double scrap = scrapOfBars(id, f.value(3).toDouble()) + kept;
        if (std::abs(taken - pieces - leftovers - scrap) > 0.0005)
            wrong << QStringLiteral("%1: %2 m of bars taken, %3 m of pieces + %4 m of leftovers + %5 m of scrap")
                         .arg(QLatin1String(profile))
                         .arg(taken)
                         .arg(pieces)
                         .arg(leftovers)
                         .arg(scrap);
    }
    const auto none = [&](const QString& what, const QString& sql) {
        const int n = scalar(sql).toInt();
        if (n > 0)
            wrong << QStringLiteral("%1 %2").arg(n).arg(what);
    };
    for (const char* table : { "inventory_left", "inventory_left_removed" })
        none(QStringLiteral("pieces of %1 made by no bar line of their item").arg(QLatin1String(table)),
            QStringLiteral("SELECT COUNT(*) FROM `%1` p WHERE p.`stock_out_item_id` IS NOT NULL AND NOT EXISTS "
                           "(SELECT 1 FROM `stock_out_item` s WHERE s.`id` = p.`stock_out_item_id` AND "
                           "COALESCE(s.`inventory_type`, 0) = 0 AND s.`inventory_id` = p.`inventory_id`)")
                .arg(QLatin1String(table)));
    none(QStringLiteral("cuts of pieces that are nowhere"),
        QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s WHERE s.`inventory_type` = 1 AND NOT EXISTS (SELECT 1 "
                       "FROM `inventory_left` p WHERE p.`id` = s.`inventory_id`) AND NOT EXISTS (SELECT 1 FROM "
                       "`inventory_left_removed` k WHERE k.`piece_id` = s.`inventory_id`)"));
    // A piece kept aside for no line was cleared as scrap.
    none(QStringLiteral("pieces kept aside for no line that cut them"),
        QStringLiteral("SELECT COUNT(*) FROM `inventory_left_removed` k WHERE k.`removed_by` IS NOT NULL AND NOT "
                       "EXISTS (SELECT 1 FROM "
                       "`stock_out_item` s WHERE s.`id` = k.`removed_by` AND s.`inventory_type` = 1 AND "
                       "s.`inventory_id` = k.`piece_id`)"));
    // Two pieces of one bar counted as two bars each get a share of their own: together more than the bar.
    none(QStringLiteral("bars whose pieces were made longer than the bar"),
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM (SELECT `id` AS `piece`, `bar_piece_id`, `length`, "
                       "`length_made` FROM `inventory_left` UNION ALL SELECT `piece_id`, `bar_piece_id`, `length`, "
                       "`length_made` FROM `inventory_left_removed`) p GROUP BY COALESCE(p.`bar_piece_id`, p.`piece`) "
                       "HAVING SUM(COALESCE(p.`length_made`, 0)) > MAX(p.`length`) + 0.0005) b"));
    // A row of pieces of one length has at least their length as its 小计 (more by a formula's allowance),
    // whatever cell was typed.
    none(QStringLiteral("rows whose 小计 is below their pieces' length"),
        QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `size` REGEXP '^[0-9]+$' AND `total` < `size` * "
                       "`count` - 0.005"));
    none(QStringLiteral("pieces below nothing"),
        QStringLiteral("SELECT COUNT(*) FROM `inventory_left` WHERE `length_left` < 0"));
    none(QStringLiteral("stock-out lines of no document"),
        QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s WHERE NOT EXISTS (SELECT 1 FROM `stock_out` d WHERE "
                       "d.`id` = s.`stock_out_id`)"));
    // An item counted in bars is never booked in fractions of a bar.
    none(QStringLiteral("items counted in bars holding a fraction of a bar"),
        QStringLiteral("SELECT COUNT(*) FROM `inventory` WHERE `unit` = '支' AND `quantity` <> ROUND(`quantity`)"));
    none(QStringLiteral("stock-out lines taking a fraction of a bar"),
        QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` WHERE COALESCE(`inventory_type`, 0) = 0 AND `unit` = "
                       "'支' AND `quantity` <> ROUND(`quantity`)"));
    // Every bar off the rack is on a stock-out line.
    for (const QString& item :
        rows(QStringLiteral("SELECT i.`name`, ? - i.`quantity`, (SELECT COALESCE(SUM(s.`quantity`), "
                            "0) FROM `stock_out_item` s WHERE s.`inventory_id` = i.`id` AND "
                            "COALESCE(s.`inventory_type`, 0) = 0) FROM `inventory` i"),
            { g_bars })) {
        const QStringList f = item.split(QLatin1Char('|'));
        if (std::abs(f.value(1).toDouble() - f.value(2).toDouble()) > 1e-6)
            wrong << QStringLiteral("%1: %2 bars off the rack, %3 on stock-out lines")
                         .arg(f.value(0), f.value(1), f.value(2));
    }
    // The bars a row took are no more than its pieces need: those its leftovers did not hold, as many to a
    // bar as fit. (A bar line passed to the row, because the row cut a piece of that bar, says for no row
    // what it was taken for.)
    for (const QString& row : rows(QStringLiteral(
             "SELECT o.`id`, GREATEST(o.`size` + 0, o.`total` / o.`count`), o.`count`, SUM(CASE WHEN "
             "COALESCE(s.`inventory_type`, 0) = 0 AND s.`unit` = "
             "'支' AND s.`cut_count` IS NOT NULL THEN s.`quantity` ELSE 0 END), SUM(CASE WHEN s.`inventory_type` = 1 "
             "THEN s.`quantity` ELSE 0 END), "
             "SUM(CASE WHEN s.`inventory_type` = 1 THEN 1 ELSE 0 END) FROM `out_item` o JOIN `stock_out_item` s ON "
             "s.`out_item_id` = o.`id` GROUP BY o.`id`, o.`size`, o.`count`, o.`total`"))) {
        const QStringList f = row.split(QLatin1Char('|'));
        const double piece = f.value(1).toDouble() * 0.001;
        const int fit = AutoStockUtil::piecesCut(6, piece);
        if (!(piece > 0) || fit < 1)
            continue;
        const int fromLeftovers = int(std::lround(f.value(4).toDouble() / piece));
        const int fromBars = std::max(0, f.value(2).toInt() - fromLeftovers);
        const int need = (fromBars + fit - 1) / fit;
        if (f.value(3).toDouble() > need + 1e-9)
            wrong << QStringLiteral("row %1 (%2 x %3) takes %4 bars where its pieces need %5: %6")
                         .arg(f.value(0), f.value(1), f.value(2), f.value(3))
                         .arg(need)
                         .arg(rows(QStringLiteral("SELECT `id`, `stock_out_id`, `inventory_type`, `quantity`, `note`, "
                                                  "`cut_count` FROM `stock_out_item` WHERE `out_item_id` = ?"),
                             { f.value(0) })
                                  .join(QStringLiteral(", ")));
    }
    return wrong.join(QStringLiteral("; "));
}

// What is wrong with the rows of the cutting lists and what glass and fittings took: glass and fittings are
// taken as their rows' 小计 say; every row that cuts pieces holds stock-out lines for them (but those of a line
// last saved with automatic stock-out off), a pane's 小计 is its 面积 times its count, and hinges and corner cleats
// are counted in whole pieces, the cleats never by a plan.
QString rowsWrong()
{
    QStringList wrong;
    const auto none = [&](const QString& what, const QString& sql) {
        const int n = scalar(sql).toInt();
        if (n > 0)
            wrong << QStringLiteral("%1 %2").arg(n).arg(what);
    };
    for (const char* item : { kGlass, kHinges, kCleats }) {
        const QString rowsOfItem
            = QStringLiteral("`out_item` o WHERE o.`item_name` = ? AND o.`color` = '白' AND EXISTS "
                             "(SELECT 1 FROM `stock_out_item` s WHERE s.`out_item_id` = o.`id`)");
        const double need
            = scalar(QStringLiteral("SELECT COALESCE(SUM(o.`total`), 0) FROM %1").arg(rowsOfItem), { item }).toDouble();
        const double taken
            = scalar(QStringLiteral("SELECT COALESCE(SUM(s.`quantity`), 0) FROM `stock_out_item` s JOIN "
                                    "`out_item` o ON o.`id` = s.`out_item_id` WHERE o.`item_name` = ? AND "
                                    "o.`color` = '白'"),
                { item })
                  .toDouble();
        if (std::abs(need - taken) > 1e-4)
            wrong << QStringLiteral("%1: rows need %2, their lines took %3")
                         .arg(QLatin1String(item))
                         .arg(need)
                         .arg(taken);
    }
    for (const QString& bare :
        rows(QStringLiteral("SELECT o.`id`, o.`order_item_id` FROM `out_item` o WHERE o.`count` > 0 "
                            "AND o.`order_item_id` > 0 AND NOT EXISTS (SELECT 1 FROM "
                            "`stock_out_item` s WHERE s.`out_item_id` = o.`id`)")))
        if (!g_linesWithoutStock.contains(bare.section(QLatin1Char('|'), 1).toInt()))
            wrong << QStringLiteral("row %1 cuts pieces and holds no stock").arg(bare.section(QLatin1Char('|'), 0, 0));
    none(QStringLiteral("panes whose 小计 is not their 面积 times their count"),
        QStringLiteral(
            "SELECT COUNT(*) FROM `out_item` WHERE `item_name` = '白玻' AND ABS(`total` - `area` * `count`) > "
            "0.000001"));
    // A note's plan never says 整支 (its bars are 整6*n), so 整支 in a note is what the user noted.
    none(QStringLiteral("rows asking for whole bars that cut a leftover"),
        QStringLiteral("SELECT COUNT(*) FROM `out_item` o WHERE o.`note` LIKE '%整支%' AND EXISTS (SELECT 1 FROM "
                       "`stock_out_item` s WHERE s.`out_item_id` = o.`id` AND s.`inventory_type` = 1)"));
    none(QStringLiteral("rows of hinges or corner cleats holding a fraction"),
        QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `item_name` IN ('合页', '角码') AND `total` <> "
                       "ROUND(`total`)"));
    none(QStringLiteral("corner cleats taken by a plan or in bars"),
        QStringLiteral(
            "SELECT COUNT(*) FROM `stock_out_item` s JOIN `out_item` o ON o.`id` = s.`out_item_id` WHERE "
            "o.`item_name` = '角码' AND (s.`inventory_type` = 1 OR s.`unit` <> '个' OR s.`note` <> '普通出库')"));
    return wrong.join(QStringLiteral("; "));
}

// The lengths of the profile's leftovers in stock, ascending.
QString leftovers(const char* profile)
{
    return rows(QStringLiteral("SELECT `length_left` FROM `inventory_left` WHERE `name` = ? ORDER BY `length_left`"),
        { profile })
        .join(QLatin1Char(' '));
}

// The bars of the profile off the rack.
double barsOut(const char* profile)
{
    return g_bars
        - scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = ?"), { profile }).toDouble();
}

// The stock-out lines that hold stock for the row.
int linesOfRow(int rowId)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` WHERE `out_item_id` = ?"), { rowId }).toInt();
}

int rowOf(int lineId, int place)
{
    return scalar(
        QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id` LIMIT 1 OFFSET ?"),
        { lineId, place })
        .toInt();
}

int lineOf(int orderId, int place)
{
    return scalar(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? ORDER BY `id` LIMIT 1 OFFSET ?"),
        { orderId, place })
        .toInt();
}

// Columns of the cutting list (`out_item`) as the lists show them.
enum ListColumn {
    ColName = 2,
    ColSize = 3,
    ColArea = 4,
    ColCount = 5,
    ColTotal = 6,
    ColNote = 7,
    ColColor = 8,
    ColSpec = 9,
    ColItemName = 10,
    ColStockFlag = 11
};

// Cells of a stored line's cutting list typed as the order form's list takes them: the list's own model (its
// edits wait until the line is saved), each cell set as the view's editor or an input method commits it, the
// line saved with the edits the form collects, after every cell where saveEach (the list then read again, as
// the form shows it after 完成计算), else once after the last. A cell the list does not let the clerk type is
// sent as another window would send it. False when a save was refused.
bool typedInList(int lineId, int rowId, const QList<QPair<int, QVariant>>& cells, bool saveEach, QString* error)
{
    OutItemModel list(static_cast<QObject*>(nullptr));
    list.setEditStrategy(QSqlTableModel::OnManualSubmit);
    XSqlTabelModel::refilter(&list, QStringLiteral("`order_item_id` = %1").arg(lineId));
    const QSqlRecord columns = list.record();
    QHash<int, QVariantMap> edits;
    // What the typed cells held as the list read them, as the form sends it beside the edits.
    QHash<int, QVariantMap> seen;
    for (int i = 0; i < cells.size(); ++i) {
        int at = -1;
        for (int r = 0; r < list.rowCount() && at < 0; ++r)
            if (list.data(list.index(r, 0)).toInt() == rowId)
                at = r;
        if (at < 0)
            return true;
        const int column = cells.at(i).first;
        const QModelIndex cell = list.index(at, column);
        if (list.flags(cell) & Qt::ItemIsEditable) {
            if (!list.setData(cell, cells.at(i).second)) {
                // The cell refused the text: its message, shown once the edit is done, is what the clerk reads.
                DialogScript refusal;
                refusal.pressDefault();
                *error = refusal.finish()
                    ? QStringLiteral("refused: %1").arg(refusal.lastText())
                    : QStringLiteral("refused without a word: %1").arg(cells.at(i).second.toString());
                return false;
            }
            for (int c = 2; c < columns.count(); ++c)
                if (list.isDirty(list.index(at, c)))
                    edits[rowId].insert(columns.fieldName(c), list.data(list.index(at, c), Qt::EditRole));
        } else {
            edits[rowId].insert(columns.fieldName(column), cells.at(i).second);
        }
        for (const QString& field : edits.value(rowId).keys())
            seen[rowId].insert(field, GridEdits::readRow(&list, at).value(field));
        if (!saveEach && i + 1 < cells.size())
            continue;
        if (!editRows(lineId, edits, error, seen))
            return false;
        edits.clear();
        seen.clear();
        list.revertAll();
        list.select();
    }
    return true;
}

bool typedAlone(int lineId, int rowId, int column, const QVariant& value, QString* error)
{
    return typedInList(lineId, rowId, { { column, value } }, true, error);
}

// The order form's road for a row added to a stored line's cutting list and deleted again while another row's
// count is typed and not stored. The list is copied under a new key with what it shows (as the form does
// before a row is added); the new row is stored blank and typed in full through the copy's list; the other
// row's count typed; then the new row deleted: the others' typed cells stored first and its own dropped, its
// record removed; the line is saved from the copy (完成计算). False when a step was refused.
bool addedRowDeletedWhileAnotherIsTyped(int lineId, int rowId, int count, QString* error)
{
    const int copyId = OrderEntrySave::newTempId();
    const auto listOf = [](OutItemModel& list, int ownerId) {
        list.setEditStrategy(QSqlTableModel::OnManualSubmit);
        XSqlTabelModel::refilter(&list, QStringLiteral("`order_item_id` = %1").arg(ownerId));
    };
    int at = -1;
    {
        OutItemModel list(static_cast<QObject*>(nullptr));
        listOf(list, lineId);
        std::vector<std::unique_ptr<OutItemModel>> copies;
        QList<const OutItemModel*> made;
        for (int r = 0; r < list.rowCount(); ++r) {
            const auto cell = [&](int column) { return list.data(list.index(r, column), Qt::EditRole); };
            auto copy = std::make_unique<OutItemModel>(-1);
            copy->order_item_id = copyId;
            copy->name = cell(ColName).toString();
            copy->size = cell(ColSize).toString();
            copy->area = cell(ColArea).toDouble();
            copy->count = cell(ColCount).toInt();
            copy->total = cell(ColTotal).toDouble();
            copy->note = cell(ColNote).toString();
            copy->color = cell(ColColor).toString();
            copy->spec = cell(ColSpec).toString();
            copy->item_name = cell(ColItemName).toString();
            copy->stock_flag = cell(ColStockFlag).isNull() ? -1 : cell(ColStockFlag).toInt();
            if (cell(0).toInt() == rowId)
                at = r;
            made << copy.get();
            copies.push_back(std::move(copy));
        }
        if (at < 0 || !OutItemModel::insertAll(made))
            return at < 0;
    }
    OutItemModel added(-1);
    added.order_item_id = copyId;
    added.stock_flag = -1;
    if (!added.save())
        return false;
    OutItemModel list(static_cast<QObject*>(nullptr));
    listOf(list, copyId);
    int addedAt = -1;
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.data(list.index(r, 0)).toInt() == added.id)
            addedAt = r;
    if (addedAt < 0)
        return false;
    const QList<QPair<int, QVariant>> typed { { ColName, QStringLiteral("中梃") }, { ColSize, QStringLiteral("1200") },
        { ColCount, 1 }, { ColColor, QStringLiteral("白") }, { ColSpec, QStringLiteral("60") },
        { ColItemName, QString::fromUtf8(kProfiles[0]) } };
    for (const auto& c : typed)
        list.setData(list.index(addedAt, c.first), c.second);
    list.setData(list.index(at, ColCount), count);
    list.revertRow(addedAt);
    QString why;
    if (!GridEdits::save(&list, &GridEdits::writeRecord<OutItemModel>, &why) || !OutItemModel(added.id).remove()) {
        *error = QStringLiteral("the list was not stored: %1").arg(why);
        return false;
    }
    OrderItemModel line(lineId);
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = copyId;
    save.handler = QStringLiteral("王");
    if (!OrderEntrySave::saveLine(save, error))
        return false;
    // The typed count was stored with the line, and the deleted row is gone with nothing of it stored.
    const QStringList now = rows(
        QStringLiteral("SELECT `count`, `name` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`"), { lineId });
    if (now.value(at).section(QLatin1Char('|'), 0, 0).toInt() != count || now.filter(QStringLiteral("中梃")).size() > 0)
        *error = QStringLiteral("the line's rows after the save: %1").arg(now.join(QStringLiteral(", ")));
    return error->isEmpty();
}

// A number with a thousands comma in its place ("6,120.5"), as a clerk may write it.
QString withThousands(const QString& number)
{
    QString whole = number.section(QLatin1Char('.'), 0, 0);
    const QString fraction = number.contains(QLatin1Char('.')) ? QLatin1Char('.') + number.section('.', 1) : QString();
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return whole + fraction;
}

// A number in the full-width digits, point and comma a Chinese input method gives; * as ×.
QString fullWidth(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') ? QChar(char16_t(c.unicode() + 0xFEE0))
            : c == QLatin1Char('*')                                          ? QChar(0x00D7)
                                                                             : c;
    return out;
}

// A comma slipped for the point ("0,84", "2,5"): never a thousands comma in its place.
QString commaSlip(const QString& number)
{
    const QString fraction = number.section(QLatin1Char('.'), 1);
    return number.section(QLatin1Char('.'), 0, 0) + QLatin1Char(',')
        + (fraction.isEmpty() || fraction.size() == 3 ? QStringLiteral("5") : fraction);
}

// The stock-out lines' record of what they were taken for dropped, as a database of an older version
// (before any such record, or with it as a text) has it, and the database then upgraded as the program
// does at start-up or on restoring an older backup.
bool storedBeforeTheUpgrade(int version)
{
    const QStringList have
        = rows(QStringLiteral("SELECT `COLUMN_NAME` FROM information_schema.COLUMNS WHERE "
                              "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'stock_out_item' AND "
                              "`COLUMN_NAME` IN ('cut_for', 'cut_length', 'cut_count', 'cut_total')"));
    if (version >= 23) {
        if (!have.contains(QStringLiteral("cut_for")))
            query(QStringLiteral("ALTER TABLE `stock_out_item` ADD COLUMN `cut_for` varchar(64) DEFAULT NULL AFTER "
                                 "`inventory_type`"));
        query(QStringLiteral("UPDATE `stock_out_item` SET `cut_for` = CONCAT(`cut_length`, '*', `cut_count`, '=', "
                             "`cut_total`) WHERE `cut_count` IS NOT NULL"));
    }
    for (const QString& column : have)
        if (version < 23 || column != QLatin1String("cut_for"))
            query(QStringLiteral("ALTER TABLE `stock_out_item` DROP COLUMN `%1`").arg(column));
    query(QStringLiteral("UPDATE `parameter` SET `pvalue` = ? WHERE `pname` = 'upgrade_database_v'"),
        { QString::number(version) });
    return upgradeDatabaseIfOld();
}
}

// One random step of a day at the firm: an order or a line saved, a line saved again with other sizes, a
// row, a line or an order removed; with allKinds also a row of a cutting list changed in place (count or
// size, up or down), a row removed or a line saved again with automatic stock-out off, a piece longer than
// any bar (refused), the repair pass over an order an earlier version removed without its lines, and the
// leftover window's clearing of scrap. What it acts on is drawn from targets, one draw for each of an order,
// a line of it and a row of that line whatever the step, so two stations with the same targets at the same
// moment act on one order, one line, one row: each on the level its step works at. False when the save
// was refused; done tells what it was.
bool randomStep(QRandomGenerator& random, QRandomGenerator& targets, QString* doneText, QString* errorText,
    bool allKinds = false, bool mostlyTyped = false)
{
    const auto sizes = [&random, allKinds]() -> QList<Cut> {
        const int width = 600 + 100 * int(random.bounded(19));
        const int height = 600 + 100 * int(random.bounded(19));
        const bool isDoor = random.bounded(3) == 0;
        const int n = 1 + int(random.bounded(isDoor ? 2 : 3));
        QList<Cut> cuts = isDoor ? door(height, width, n) : window(width, height, n);
        if (allKinds) {
            // The pane, the hinges, and a bead whose formula puts a weld allowance of 50 mm a piece into 小计.
            const double area = std::floor((width - 100.0) * (height - 100.0) * 0.0001 + 0.5) / 100;
            cuts << Cut { kGlass, 0, n, QStringLiteral("%1*%2").arg(width - 100).arg(height - 100), area, area * n }
                 << Cut { kHinges, 0, 4 * n, QString(), 0, 4.0 * n } << Cut { kCleats, 0, 4 * n, QString(), 0, 4.0 * n }
                 << Cut { "框料", width - 40, 2 * n, QString(), 0, (width - 40 + 50) * 2.0 * n };
        }
        return cuts;
    };
    const auto pick = [&targets](const QString& sql, int parent) {
        const quint32 draw = targets.generate();
        const QStringList ids = rows(sql, { parent });
        return parent < 0 || ids.isEmpty() ? -1 : ids.at(int(draw % quint32(ids.size()))).toInt();
    };
    QString& done = *doneText;
    QString& error = *errorText;
    const int order = pick(QStringLiteral("SELECT `id` FROM `order` WHERE `id` > ? ORDER BY `id`"), 0);
    const int line = pick(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? ORDER BY `id`"), order);
    const int row = pick(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`"), line);
    const int orders = scalar(QStringLiteral("SELECT COUNT(*) FROM `order`")).toInt();
    int kind = orders == 0 ? 0 : int(random.bounded(allKinds ? 17 : orders > 6 ? 7 : 6));
    if (kind == 6 && orders <= 6)
        kind = 0;
    // A day of corrections: half the steps cells typed in the cutting lists.
    if (mostlyTyped && orders > 0 && random.bounded(2) == 0)
        kind = 13 + int(random.bounded(4));
    const QList<Cut> cuts = sizes();
    error.clear();
    if (kind == 0) {
        QList<QList<Cut>> lines { cuts };
        if (random.bounded(2))
            lines << sizes();
        done = QStringLiteral("new order");
        return saveOrder(lines, &error) > 0;
    }
    if (kind == 1) {
        done = QStringLiteral("new line of order %1").arg(order);
        return order < 0 || saveNewLine(order, cuts, &error) > 0;
    }
    if (kind == 2 || kind == 3) {
        done = QStringLiteral("line %1 saved again").arg(line);
        g_linesWithoutStock.remove(line);
        return line < 0 || resaveLine(line, cuts, &error);
    }
    if (kind == 4) {
        done = QStringLiteral("row %1 removed").arg(row);
        return row < 0 || OrderEntrySave::removeRow(row, &error);
    }
    if (kind == 5) {
        done = QStringLiteral("line %1 removed").arg(line);
        return line < 0 || OrderEntrySave::removeLine(line, &error);
    }
    if (kind == 7) {
        // The cutting list's edit of a row in place: count or size, up or down.
        const QStringList was = rows(QStringLiteral("SELECT `size`, `count` FROM `out_item` WHERE `id` = ?"), { row })
                                    .value(0)
                                    .split('|');
        int size = was.value(0).toInt();
        int count = was.value(1).toInt();
        const int by = 1 + int(random.bounded(3));
        switch (random.bounded(4)) {
        case 0:
            count += by;
            break;
        case 1:
            count = std::max(1, count - by);
            break;
        case 2:
            size += 100 * by;
            break;
        default:
            size = std::max(100, size - 100 * by);
        }
        done = QStringLiteral("row %1 of line %2 edited to %3 x %4").arg(row).arg(line).arg(size).arg(count);
        if (row < 0)
            return true;
        g_linesWithoutStock.remove(line);
        // A pane or a fitting gets its count alone; its 小计 follows on the save.
        if (was.value(0) != QString::number(was.value(0).toInt()))
            return editRows(line, { { row, { { "count", count } } } }, &error);
        return editRows(line,
            { { row, { { "size", QString::number(size) }, { "count", count }, { "total", size * count } } } }, &error);
    }
    if (kind == 8 || kind == 9) {
        // With automatic stock-out off: what a removed row took goes back all the same, and a line saved
        // again takes nothing, giving back what its rows no longer need.
        g_auto_inventory_stock_out = false;
        bool ok = true;
        if (kind == 8) {
            done = QStringLiteral("row %1 removed with automatic stock-out off").arg(row);
            ok = row < 0 || OrderEntrySave::removeRow(row, &error);
        } else {
            done = QStringLiteral("line %1 saved again with automatic stock-out off").arg(line);
            ok = line < 0 || resaveLine(line, cuts, &error);
            if (ok && line >= 0)
                g_linesWithoutStock.insert(line);
        }
        g_auto_inventory_stock_out = true;
        return ok;
    }
    if (kind == 10) {
        // A door taller than any bar: refused, naming the rows.
        done = QStringLiteral("a door of 7 m for order %1").arg(order);
        if (order < 0 || saveNewLine(order, door(7000, 900, 1), &error) > 0)
            return order < 0;
        const bool named = error.contains(QStringLiteral("框料 7000毫米 × 2"));
        if (named)
            error.clear();
        return named;
    }
    if (kind == 11) {
        done = QStringLiteral("order %1 gone without its lines, then the repair pass").arg(order);
        query(QStringLiteral("DELETE FROM `order` WHERE `id` = ?"), { order });
        optimizeLists(OrderEntrySave::orphanRemoval());
        return true;
    }
    if (kind == 12) {
        done = QStringLiteral("scrap cleared");
        return InventoryLeftModel::removeScrap();
    }
    if (kind == 13 || kind == 14) {
        // Cells of the cutting list typed alone, up or down (a colour or material typed away and back, a size with
        // a unit or in full-width digits, a pane's size or 面积, a fitting's 小计 then its count, a count to 0 and
        // back), the line saved; then, for some, the line copied with the row as it was typed.
        const QStringList was
            = rows(QStringLiteral("SELECT `size`, `count`, `total`, `color`, `item_name`, `area` FROM "
                                  "`out_item` WHERE `id` = ?"),
                { row })
                  .value(0)
                  .split('|');
        const QString item = was.value(4);
        const bool profile = item == QString::fromUtf8(kProfiles[0]) || item == QString::fromUtf8(kProfiles[1]);
        const bool glass = item == QString::fromUtf8(kGlass);
        const int count = was.value(1).toInt();
        const int by = 1 + int(random.bounded(3));
        const bool up = random.bounded(2) == 0;
        const int newCount = std::max(1, count + (up ? by : -by));
        // A pane's size moved by 100 mm a side.
        const auto pane = [&](int step) {
            const QStringList sides = was.value(0).split(QLatin1Char('*'));
            return QStringLiteral("%1*%2")
                .arg(std::max(300, sides.value(0).toInt() + step))
                .arg(std::max(300, sides.value(1).toInt() - step));
        };
        QList<QPair<int, QVariant>> cells { { ColCount, newCount } };
        bool saveEach = true;
        bool unreadable = false;
        switch (random.bounded(9)) {
        case 1:
            if (profile)
                cells = { { ColSize, QString::number(std::max(100, was.value(0).toInt() + (up ? 100 : -100) * by)) } };
            else if (glass)
                cells = { { ColSize, pane((up ? 100 : -100) * by) } };
            break;
        case 2:
            // On a profile: an allowance of whole millimetres a piece typed into 小计, or one below the pieces'
            // length (read as none); on a fitting: spare pieces.
            if (profile && count > 0)
                cells = { { ColTotal, double(count) * was.value(0).toInt() + (up ? 10.0 * count * by : -500.0 * by) } };
            else if (!glass)
                cells = { { ColTotal, std::max(0.0, was.value(2).toDouble() + (up ? by : -by)) } };
            break;
        case 3:
            cells = { { ColColor, was.value(3) == QLatin1String("白") ? QStringLiteral("灰") : QStringLiteral("白") } };
            break;
        case 4:
            if (profile)
                cells = { { ColItemName,
                    QString::fromUtf8(item == QString::fromUtf8(kProfiles[0]) ? kProfiles[1] : kProfiles[0]) } };
            break;
        case 5:
            if (profile) {
                const QString size = QString::number(std::max(100, was.value(0).toInt() + (up ? 100 : -100) * by));
                cells = { { ColSize, up ? size + QStringLiteral("mm") : fullWidth(size) } };
            } else if (glass) {
                // In full-width text (× or the full-width x), or a size that reads as no pane: refused, naming it.
                const QString size = pane((up ? 100 : -100) * by);
                const QStringList sides = size.split(QLatin1Char('*'));
                const QString forms[] = { fullWidth(size), fullWidth(size).replace(QChar(0x00D7), QChar(0xFF58)),
                    size + QStringLiteral("*2"), sides.value(0) + QLatin1Char('*'), QLatin1Char('*') + sides.value(1),
                    sides.value(0) };
                const int form = int(random.bounded(6));
                unreadable = form >= 2;
                cells = { { ColSize, forms[form] } };
            }
            break;
        case 6:
            if (glass)
                cells = { { ColArea, std::max(0.1, was.value(5).toDouble() + (up ? 0.1 : -0.1) * by) } };
            break;
        case 7:
            if (!profile && !glass)
                cells = { { ColTotal, was.value(2).toDouble() + by }, { ColCount, newCount } };
            saveEach = false;
            break;
        case 8:
            if (count > 0)
                cells = { { ColCount, 0 }, { ColCount, count } };
            break;
        default:
            break;
        }
        // Numbers typed as the clerk types them into the list's editor or an input method commits them: plain, in
        // full-width digits, with a thousands comma in its place; or, in a cell typed alone, a comma slipped for
        // the point, which the cell refuses naming it.
        QString slip;
        QString slipColumn;
        for (auto& c : cells) {
            if (c.first != ColCount && c.first != ColTotal && c.first != ColArea)
                continue;
            const QString number = QString::number(c.second.toDouble(), 'g', 12);
            const int how = int(random.bounded(cells.size() == 1 ? 5 : 3));
            if (how == 1)
                c.second = fullWidth(number);
            else if (how == 2)
                c.second = c.second.toDouble() >= 1000 ? withThousands(number) : fullWidth(withThousands(number));
            else if (how >= 3) {
                slip = how == 3 ? commaSlip(number) : fullWidth(commaSlip(number));
                slipColumn = c.first == ColCount ? QStringLiteral("“数量”")
                    : c.first == ColTotal        ? QStringLiteral("“小计”")
                                                 : QStringLiteral("“面积”");
                c.second = slip;
            }
        }
        QStringList typed;
        for (const auto& c : cells)
            typed << QStringLiteral("%1=%2").arg(c.first).arg(c.second.toString());
        done = QStringLiteral("row %1 (%2) of line %3: %4 typed")
                   .arg(row)
                   .arg(was.join(QLatin1Char('|')))
                   .arg(line)
                   .arg(typed.join(saveEach ? QStringLiteral(", saved, ") : QStringLiteral(", ")));
        if (row < 0)
            return true;
        // A piece typed longer than every bar, or a pane's size that reads as no pane, is refused, naming it; the
        // row stays as it was.
        const QString rowNow = QStringLiteral("SELECT `size`, `count`, `total`, `color`, `item_name`, `area` FROM "
                                              "`out_item` WHERE `id` = ?");
        const QString stockNow = QStringLiteral(
            "SELECT `id`, `inventory_type`, `inventory_id`, `quantity` FROM `stock_out_item` ORDER BY `id`");
        const QStringList stockBefore = rows(stockNow) + rows(QStringLiteral("SELECT `quantity` FROM `inventory`"));
        if (!typedInList(line, row, cells, saveEach, &error)) {
            // A comma slipped for the point is refused naming the cell and what was typed; nothing changes.
            if (!slip.isEmpty() && error.startsWith(QStringLiteral("refused: ")) && error.contains(slipColumn)
                && error.contains(slip)) {
                error.clear();
                if (rows(rowNow, { row }).value(0) != was.join(QLatin1Char('|')))
                    error = QStringLiteral("the refused row changed: now %1").arg(rows(rowNow, { row }).value(0));
                else if (rows(stockNow) + rows(QStringLiteral("SELECT `quantity` FROM `inventory`")) != stockBefore)
                    error = QStringLiteral("the stock changed for a refused cell");
                return error.isEmpty();
            }
            if (unreadable && error.contains(QStringLiteral("读不出宽×高"))) {
                error.clear();
                if (rows(rowNow, { row }).value(0) != was.join(QLatin1Char('|')))
                    error = QStringLiteral("the refused row changed: now %1").arg(rows(rowNow, { row }).value(0));
                return error.isEmpty();
            }
            return error.contains(QStringLiteral("比库存中最长的整支还长"))
                || error.contains(QStringLiteral("和库存中最长的整支一样长"));
        }
        if (unreadable || !slip.isEmpty()) {
            error = QStringLiteral("%1 was taken: now %2")
                        .arg(unreadable ? QStringLiteral("a pane's size that reads as no pane") : slip,
                            rows(rowNow, { row }).value(0));
            return false;
        }
        g_linesWithoutStock.remove(line);
        const QStringList is = rows(QStringLiteral("SELECT `size`, `count`, `total`, `area` FROM `out_item` WHERE "
                                                   "`id` = ?"),
            { row })
                                   .value(0)
                                   .split('|');
        // What the row took per piece over its size stays through a count or a size typed: the formula's
        // allowance; a pane's 面积 is its size's, as the formula's glass output rounds it.
        const int column = cells.constFirst().first;
        const int nowCount = is.value(1).toInt();
        if (profile && count > 0 && nowCount > 0 && (column == ColCount || column == ColSize)
            && is.value(0).toDouble() > 0
            && std::abs((was.value(2).toDouble() / count - was.value(0).toDouble())
                   - (is.value(2).toDouble() / nowCount - is.value(0).toDouble()))
                > 0.01)
            error = QStringLiteral("the allowance per piece moved: now %1").arg(is.join(QLatin1Char('|')));
        if (glass && column == ColSize) {
            const QStringList sides = is.value(0).split(QLatin1Char('*'));
            const double area = std::floor(sides.value(0).toDouble() * sides.value(1).toDouble() * 0.0001 + 0.5) / 100;
            if (std::abs(is.value(3).toDouble() - area) > 1e-9)
                error = QStringLiteral("the pane's 面积 is not its size's: now %1").arg(is.join(QLatin1Char('|')));
        }
        if (!profile && !glass && cells.size() == 2 && !saveEach && count > 0) {
            const double each = (was.value(2).toDouble() + by) / count;
            if (std::abs(is.value(2).toDouble() - std::ceil(each * nowCount - 1e-9)) > 1e-9)
                error = QStringLiteral("the fitting's 小计 did not follow its count: now %1")
                            .arg(is.join(QLatin1Char('|')));
        }
        if (!error.isEmpty())
            return false;
        if (kind == 14) {
            done += QStringLiteral(", then the line copied");
            return OrderEntrySave::copyLine(line, QStringLiteral("王"), &error) > 0;
        }
        return true;
    }
    if (kind == 15) {
        // A stored row's note given 整支 (typed alone, or a preset note picked from the list's menu, which writes
        // it behind the plan) or relieved of it (typed over, over the plan alone, or cleared from the menu). Half
        // of these steps relieve a row that asks for whole bars, where the day has one.
        int noted = row;
        int notedLine = line;
        const QStringList asking = rows(QStringLiteral("SELECT `id`, `order_item_id` FROM `out_item` WHERE `note` LIKE "
                                                       "'%整支%' AND `order_item_id` > 0 ORDER BY `id`"));
        if (random.bounded(2) == 0 && !asking.isEmpty()) {
            const QString chosen = asking.at(int(random.bounded(quint32(asking.size()))));
            noted = chosen.section(QLatin1Char('|'), 0, 0).toInt();
            notedLine = chosen.section(QLatin1Char('|'), 1, 1).toInt();
        }
        const QStringList was
            = rows(QStringLiteral("SELECT `item_name`, `note` FROM `out_item` WHERE `id` = ?"), { noted })
                  .value(0)
                  .split(QLatin1Char('|'));
        const QString note = was.value(1);
        const QString plan = AutoStockUtil::planOf(note);
        const bool give = !AutoStockUtil::wholeBarsOnly(note);
        const QString whole = QStringLiteral("整支");
        const int how = int(random.bounded(3));
        const QString typed = give ? (how == 0 || plan.isEmpty() ? whole : plan + QLatin1Char(' ') + whole)
                                   : (how == 0        ? QStringLiteral("左")
                                           : how == 1 ? plan
                                                      : QString());
        done = QStringLiteral("row %1 (%2) of line %3: note %4 typed")
                   .arg(noted)
                   .arg(was.join(QLatin1Char('|')), QString::number(notedLine), typed);
        if (noted < 0 || was.value(0) == QString::fromUtf8(kGlass) || was.value(0) == QString::fromUtf8(kHinges)
            || was.value(0) == QString::fromUtf8(kCleats))
            return true;
        if (!typedAlone(notedLine, noted, ColNote, typed, &error))
            return false;
        g_linesWithoutStock.remove(notedLine);
        if (AutoStockUtil::wholeBarsOnly(
                scalar(QStringLiteral("SELECT `note` FROM `out_item` WHERE `id` = ?"), { noted }).toString())
            != give)
            error = QStringLiteral("the note was not stored as typed");
        return error.isEmpty();
    }
    if (kind == 16) {
        const int count = scalar(QStringLiteral("SELECT `count` FROM `out_item` WHERE `id` = ?"), { row }).toInt();
        const int by = 1 + int(random.bounded(3));
        const int newCount = std::max(1, count + (random.bounded(2) == 0 ? by : -by));
        done = QStringLiteral("row 中梃 1200 added to line %1 and deleted while row %2's count %3 -> %4 was pending")
                   .arg(line)
                   .arg(row)
                   .arg(count)
                   .arg(newCount);
        if (row < 0)
            return true;
        g_linesWithoutStock.remove(line);
        return addedRowDeletedWhileAnotherIsTyped(line, row, newCount, &error);
    }
    done = QStringLiteral("order %1 removed").arg(order);
    OrderModel removed(order);
    return order < 0 || removed.removeWithItems();
}

// The second station, on its own connection: a step from the seeds $SHARED_SEED and $SHARED_TARGETS for
// every "go" line on its input, the leftover window's clearing of scrap for every "clear", "done" on its
// output after each. Its exit code counts the saves refused
// because another user held the rows to the end.
int runStation()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 100;
    g_length_precision = 2;
    g_area_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
    OrderItemModelService lines;
    OrderItemService::install(&lines);
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    QRandomGenerator random(quint32(qEnvironmentVariableIntValue("SHARED_SEED")));
    QRandomGenerator targets(quint32(qEnvironmentVariableIntValue("SHARED_TARGETS")));
    int busy = 0;
    std::string command;
    while (std::getline(std::cin, command) && (command == "go" || command == "clear")) {
        QString done;
        QString error;
        if (command == "clear") {
            if (!InventoryLeftModel::removeScrap())
                return 101;
        } else if (!randomStep(random, targets, &done, &error) && error == RetryingTransaction::busyText()) {
            ++busy;
        }
        std::cout << "done" << std::endl;
    }
    return busy;
}

// Orders whose lines cut from each other's leftover pieces, saved, saved again and removed through the
// saves of the order form: after every step each profile's bars taken are its lines' pieces, its
// leftovers and its scrap, and the leftover pieces' makers and takers are lines that exist.
class TestSharedLeftovers : public QObject, public OrderFormDriver {
    Q_OBJECT

    OrderItemModelService lineService;

    // The second station, started with those seeds; it ends when its input closes or the test ends.
    QProcess* station(int seed, int targets)
    {
        return TestSupport::startWorkstations(1, "SHARED_STATION",
            { { "SHARED_SEED", QString::number(seed) }, { "SHARED_TARGETS", QString::number(targets) } }, this,
            QProcess::ForwardedErrorChannel)
            .constFirst();
    }

    // withGlass: the firm stocks glass (counted in 平方), hinges (个) and corner cleats (个, kept with the profiles)
    // too, as many as bars of each profile.
    void freshStock(double bars = 30, bool withGlass = false)
    {
        g_bars = bars;
        g_linesWithoutStock.clear();
        CuttingListLine::clearLinesAndStock();
        for (const char* profile : kProfiles)
            CuttingListLine::addStockItem(profile, "型材", "支", 6, bars);
        if (withGlass)
            query(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, "
                                 "`quantity`, `trash`, `price_in`, `price_out`, `waring_quantity`, `money`, "
                                 "`use_rate`) VALUES (?, '60', '白', '型材', '个', 0, ?, 0, 10, 12, 0, 0, 1)"),
                { kCleats, bars });
        if (withGlass)
            for (const auto& item : { std::pair { kGlass, "平方" }, std::pair { kHinges, "个" } })
                query(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, "
                                     "`quantity`, `trash`, `price_in`, `price_out`, `waring_quantity`, `money`, "
                                     "`use_rate`) VALUES (?, '60', '白', '辅料', ?, 0, ?, 0, 10, 12, 0, 0, 1)"),
                    { item.first, item.second, bars });
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        OrderItemService::install(&lineService);
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        g_length_precision = 2;
        g_area_precision = 2;
        g_money_precision = 2;
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        QVERIFY(TestSupport::makeProgramDir().size() > 0);
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // Order A: a window 1500 x 1200, two of them. Order B: the same window and a door 2100 x 900, cut in
    // part from A's leftovers. A's window is then made 1400 wide: what B cut from A's bars stays B's, and
    // A gives back only the rest. Then the lines and orders go, one by one, and every bar comes back.
    void editingALineAnotherOrderCutFrom()
    {
        freshStock();
        QString error;
        const int a = saveOrder({ window(1500, 1200, 2) }, &error);
        QVERIFY2(a > 0, qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("1.2 1.5 4.5"));
        const int b = saveOrder({ window(1500, 1200, 2), door(2100, 900, 1) }, &error);
        QVERIFY2(b > 0, qPrintable(error));
        // B's frames come from A's leftovers.
        QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s JOIN `out_item` o ON o.`id` = "
                                      "s.`out_item_id` JOIN `order_item` i ON i.`id` = o.`order_item_id` WHERE "
                                      "i.`order_id` = ? AND s.`inventory_type` = 1 AND o.`item_name` = '框料'"),
                    { b })
                    .toInt()
            > 0);
        QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        QVERIFY2(resaveLine(lineOf(a, 0), window(1400, 1200, 2), &error), qPrintable(error));
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        QVERIFY2(OrderEntrySave::removeLine(lineOf(b, 0), &error), qPrintable(error));
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        OrderModel orderA(a);
        QVERIFY(orderA.removeWithItems());
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        OrderModel orderB(b);
        QVERIFY(orderB.removeWithItems());
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(rows(QStringLiteral("SELECT `quantity` FROM `inventory` ORDER BY `id`")), QStringList({ "30", "30" }));
        QCOMPARE(leftovers("框料"), QString());
        QCOMPARE(leftovers("扇料"), QString());
    }

    // One bar, cut by A (1.2 m) and then from its rest by B (4 m). A goes: B keeps the bar, and A's 1.2 m
    // comes back as a piece of the same bar beside the bar's rest. C and D then cut those two pieces below
    // the scrap length, and B goes: the bar stays taken once, for C and D, and its two pieces are kept
    // aside for them, never counted as two bars.
    void twoPiecesOfOneBarHeldByTwoLines()
    {
        freshStock();
        QString error;
        const auto one = [](int size) { return QList<Cut> { { "框料", size, 1 } }; };
        const int a = saveOrder({ one(1200) }, &error);
        QVERIFY2(a > 0, qPrintable(error));
        const int b = saveOrder({ one(4000) }, &error);
        QVERIFY2(b > 0, qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("0.8"));
        QVERIFY2(OrderEntrySave::removeLine(lineOf(a, 0), &error), qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("0.8 1.2"));
        QVERIFY2(saveOrder({ one(1000) }, &error) > 0, qPrintable(error));
        QVERIFY2(saveOrder({ one(700) }, &error) > 0, qPrintable(error));
        QCOMPARE(leftovers("框料"), QString());
        QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(OrderEntrySave::removeLine(lineOf(b, 0), &error), qPrintable(error));
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = '框料'")).toDouble(), 29.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("4.1"));
    }

    // A takes 0.275 m of a bar and B 5 m of its rest; A goes, and its 0.275 m comes back as a piece below
    // the scrap length. The leftover window clears it, before B goes or on another station while B goes.
    // Cleared, it is kept as scrap, not lost from the stock, and when B goes the bar stays taken, what is
    // left of it a piece of its rest; gone with B first, the bar comes back whole and nothing is cleared.
    void scrapClearedBetweenSaves_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("cleared, then the bar's holder goes") << false;
        QTest::newRow("cleared on another station while the holder goes") << true;
    }
    void scrapClearedBetweenSaves()
    {
        QFETCH(bool, atOnce);
        freshStock();
        QString error;
        const int a = saveOrder({ { { "框料", 275, 1 } } }, &error);
        QVERIFY2(a > 0, qPrintable(error));
        const int b = saveOrder({ { { "框料", 5000, 1 } } }, &error);
        QVERIFY2(b > 0, qPrintable(error));
        QVERIFY2(OrderEntrySave::removeLine(lineOf(a, 0), &error), qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("0.275 0.725"));
        if (atOnce) {
            QProcess* other = station(0, 0);
            other->write("clear\n");
            QVERIFY(other->waitForBytesWritten(-1));
            QVERIFY2(OrderEntrySave::removeLine(lineOf(b, 0), &error), qPrintable(error));
            while (!other->canReadLine() && other->waitForReadyRead(-1)) { }
            QCOMPARE(other->readLine(), QByteArray("done\n"));
        } else {
            int removed = 0;
            QVERIFY(InventoryLeftModel::removeScrap(&removed));
            QCOMPARE(removed, 1);
            QCOMPARE(leftovers("框料"), QStringLiteral("0.725"));
            const QString wrong = stockWrong();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            QVERIFY2(OrderEntrySave::removeLine(lineOf(b, 0), &error), qPrintable(error));
        }
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString after = QStringLiteral("%1 [%2]").arg(
            scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = '框料'")).toString(),
            leftovers("框料"));
        if (atOnce)
            QVERIFY2(after == QStringLiteral("29 [5.725]") || after == QStringLiteral("30 []"), qPrintable(after));
        else
            QCOMPARE(after, QStringLiteral("29 [5.725]"));
    }

    // A row of the cutting list changed in place and the line saved: the row is planned again over the stock
    // its own lines give back, and takes what its pieces need now, whatever the plan its note held. The other
    // rows keep what they took. 972 mm x 9 needs two bars (six to a bar); lowered to one piece it needs one.
    void rowEditedInPlace_data()
    {
        QTest::addColumn<QVariantMap>("edit");
        QTest::addColumn<double>("frameBars");
        QTest::addColumn<double>("sashBars");
        QTest::newRow("count down") << QVariantMap { { "count", 1 }, { "total", 972 } } << 1.0 << 2.0;
        QTest::newRow("count up") << QVariantMap { { "count", 13 }, { "total", 12636 } } << 3.0 << 2.0;
        QTest::newRow("size down") << QVariantMap { { "size", "500" }, { "total", 4500 } } << 1.0 << 2.0;
        QTest::newRow("size up") << QVariantMap { { "size", "1300" }, { "total", 11700 } } << 3.0 << 2.0;
        // Two of the pieces from the sash's leftovers of 1.2 and 1.471 m, the other seven from two bars.
        QTest::newRow("material") << QVariantMap { { "item_name", "扇料" } } << 1.0 << 4.0;
        QTest::newRow("colour with no stock") << QVariantMap { { "color", "黑" } } << 1.0 << 2.0;
    }
    void rowEditedInPlace()
    {
        QFETCH(QVariantMap, edit);
        QFETCH(double, frameBars);
        QFETCH(double, sashBars);
        freshStock();
        QString error;
        const int order = saveOrder(
            { { { "框料", 972, 9 }, { "框料", 1399, 1 }, { "扇料", 647, 7 }, { "扇料", 1200, 4 } } }, &error);
        QVERIFY2(order > 0, qPrintable(error));
        const int line = lineOf(order, 0);
        const int row = rowOf(line, 0);
        QCOMPARE(AutoStockUtil::planOf(scalar("SELECT `note` FROM `out_item` WHERE `id` = ?", { row }).toString()),
            QStringLiteral("整6*2"));
        const QStringList others = rows(QStringLiteral("SELECT `id`, `quantity`, `note` FROM `stock_out_item` WHERE "
                                                       "`out_item_id` IN (?, ?) ORDER BY `id`"),
            { rowOf(line, 1), rowOf(line, 3) });
        QVERIFY2(editRows(line, { { row, edit } }, &error), qPrintable(error));
        QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(barsOut("框料"), frameBars);
        QCOMPARE(barsOut("扇料"), sashBars);
        QVERIFY(linesOfRow(row) > 0);
        // The rows that did not change keep their lines as they were.
        QCOMPARE(rows(QStringLiteral("SELECT `id`, `quantity`, `note` FROM `stock_out_item` WHERE `out_item_id` IN (?, "
                                     "?) ORDER BY `id`"),
                     { rowOf(line, 1), rowOf(line, 3) }),
            others);
        // The sawyer reads the plan the row's stock was taken by, or none where none applies.
        const QStringList now
            = rows(QStringLiteral("SELECT `size`, `count`, `note` FROM `out_item` WHERE `id` = ?"), { row })
                  .value(0)
                  .split('|');
        AutoStockUtil::Plan plan;
        if (AutoStockUtil::readPlan(now.value(2), &plan))
            QVERIFY2(AutoStockUtil::planHolds(plan, now.value(0).toDouble() * 0.001, now.value(1).toInt()),
                qPrintable(now.join(' ')));
        // Saved again as it is now, the line moves nothing.
        const QStringList before = rows(QStringLiteral("SELECT `id`, `quantity` FROM `stock_out_item` ORDER BY `id`"));
        QVERIFY2(editRows(line, {}, &error), qPrintable(error));
        QCOMPARE(rows(QStringLiteral("SELECT `id`, `quantity` FROM `stock_out_item` ORDER BY `id`")), before);
        OrderModel removed(order);
        QVERIFY(removed.removeWithItems());
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(barsOut("框料") + barsOut("扇料"), 0.0);
    }

    // A plan in a row's note that holds more than the row's pieces (written before its count was lowered)
    // is planned again, never booked as written, on every road that takes the row's stock: a new line, a
    // copy, and the line saved again with the same rows.
    void stalePlanIsNeverBookedAsWritten_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("new line") << "new";
        QTest::newRow("copy") << "copy";
        QTest::newRow("saved again") << "again";
    }
    void stalePlanIsNeverBookedAsWritten()
    {
        QFETCH(QString, road);
        freshStock();
        QString error;
        const int order = saveOrder({ { { "扇料", 647, 1 } } }, &error);
        QVERIFY2(order > 0, qPrintable(error));
        const int line = lineOf(order, 0);
        const auto staleRow = [](int owner) {
            return query(
                QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, "
                               "`note`, `color`, `spec`, `item_name`, `stock_flag`) VALUES (?, '中梃', '972', 1, "
                               "972, '整6*2 整支', '白', '60', '框料', -1)"),
                { owner })
                .isActive();
        };
        if (road == "new") {
            OrderItemModel fresh(-1);
            fresh.order_id = order;
            fresh.name = QStringLiteral("平开窗");
            fresh.quantity = 1;
            fresh.door()->count = 1;
            OrderEntrySave::LineSave save;
            save.item = &fresh;
            save.rowsId = OrderEntrySave::newTempId();
            save.handler = QStringLiteral("王");
            QVERIFY(staleRow(save.rowsId));
            QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
        } else if (road == "copy") {
            QVERIFY(staleRow(line));
            QVERIFY(OrderEntrySave::copyLine(line, QStringLiteral("王"), &error) > 0);
        } else {
            // A row an earlier version stored with a plan that no longer held its pieces, and took nothing for.
            QVERIFY(staleRow(line));
            QVERIFY2(editRows(line, {}, &error), qPrintable(error));
        }
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(barsOut("框料"), 1.0);
        // What the user noted stays, behind the plan the stock was taken by.
        QCOMPARE(scalar("SELECT `note` FROM `out_item` WHERE `size` = '972' ORDER BY `id` DESC LIMIT 1").toString(),
            QStringLiteral("整6*1 整支"));
    }

    // Removing a cutting-list row gives back what it took, whatever the automatic stock-out switch says
    // (the switch decides only whether saves take stock): through the cutting-list window's removal and
    // through the row's own removal.
    void removedRowGivesBackWhateverTheSwitch_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("window");
        QTest::newRow("switch off, window") << false << true;
        QTest::newRow("switch off, row record") << false << false;
        QTest::newRow("switch on, window") << true << true;
        QTest::newRow("switch on, row record") << true << false;
    }
    void removedRowGivesBackWhateverTheSwitch()
    {
        QFETCH(bool, switchOn);
        QFETCH(bool, window);
        freshStock();
        QString error;
        const int order = saveOrder({ { { "框料", 1500, 2 }, { "扇料", 2300, 5 } } }, &error);
        QVERIFY2(order > 0, qPrintable(error));
        const int row = rowOf(lineOf(order, 0), 1);
        QCOMPARE(barsOut("扇料"), 3.0);
        g_auto_inventory_stock_out = switchOn;
        const bool removed = window ? OrderEntrySave::removeRow(row, &error) : OutItemModel(row).remove();
        g_auto_inventory_stock_out = true;
        QVERIFY2(removed, qPrintable(error));
        QCOMPARE(barsOut("扇料"), 0.0);
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(linesOfRow(row), 0);
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A piece longer than every bar of its material cannot be cut: the save refuses, naming the row's
    // material, its length and the longest bar in stock, and stores nothing; no bar is booked in fractions.
    void pieceLongerThanEveryBarIsRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("new order") << "order";
        QTest::newRow("edited in place") << "edit";
        QTest::newRow("saved again") << "again";
    }
    void pieceLongerThanEveryBarIsRefused()
    {
        QFETCH(QString, road);
        freshStock();
        QString error;
        const QString refusal = QStringLiteral("框料 7000毫米 × 2(库存中最长的整支6米)");
        if (road == "order") {
            QCOMPARE(saveOrder({ door(7000, 900, 1) }, &error), -1);
            QVERIFY2(error.contains(refusal), qPrintable(error));
            QVERIFY2(error.contains(QStringLiteral("扇料 6950毫米 × 2(库存中最长的整支6米)")), qPrintable(error));
            QCOMPARE(scalar("SELECT COUNT(*) FROM `stock_out_item`").toInt(), 0);
        } else {
            const int order = saveOrder({ door(2100, 900, 1) }, &error);
            QVERIFY2(order > 0, qPrintable(error));
            const int line = lineOf(order, 0);
            const QStringList before
                = rows(QStringLiteral("SELECT `id`, `quantity` FROM `stock_out_item` ORDER BY `id`"));
            const bool saved = road == "edit"
                ? editRows(line, { { rowOf(line, 0), { { "size", "7000" }, { "total", 14000 } } } }, &error)
                : resaveLine(line, door(7000, 900, 1), &error);
            QVERIFY(!saved);
            QVERIFY2(error.contains(refusal), qPrintable(error));
            QCOMPARE(rows(QStringLiteral("SELECT `id`, `quantity` FROM `stock_out_item` ORDER BY `id`")), before);
            QCOMPARE(scalar("SELECT `size` FROM `out_item` WHERE `id` = ?", { rowOf(line, 0) }).toString(),
                QStringLiteral("2100"));
        }
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A line saved again whose rows are made anew, the frame's pieces as they were and the sash's
    // changed: the frame keeps its bars and its stock-out lines, only the sash is planned again.
    void unchangedMaterialKeepsItsBars()
    {
        freshStock();
        QString error;
        // Another order's leftover of 2.6 m: planned again, the frame's 1200 mm pieces would come from it.
        QVERIFY2(saveOrder({ { { "框料", 3400, 1 } } }, &error) > 0, qPrintable(error));
        const int order = saveOrder({ window(1500, 1200, 1) }, &error);
        QVERIFY2(order > 0, qPrintable(error));
        const int line = lineOf(order, 0);
        QVERIFY2(saveOrder({ { { "框料", 2500, 1 } } }, &error) > 0, qPrintable(error));
        const QString frame = QStringLiteral(
            "SELECT s.`id`, s.`inventory_type`, s.`inventory_id`, s.`quantity`, s.`note` FROM `stock_out_item` s JOIN "
            "`out_item` o ON o.`id` = s.`out_item_id` WHERE o.`order_item_id` = ? AND o.`item_name` = '框料' ORDER BY "
            "s.`id`");
        const QStringList before = rows(frame, { line });
        const double frameBars = barsOut("框料");
        QList<Cut> oneSash = window(1500, 1200, 1).mid(0, 2);
        oneSash << Cut { "扇料", 1450, 2 } << Cut { "扇料", 1150, 2 };
        QVERIFY2(resaveLine(line, oneSash, &error), qPrintable(error));
        QCOMPARE(rows(frame, { line }), before);
        QCOMPARE(barsOut("框料"), frameBars);
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The repair pass removes a line whose order is gone, and a row whose line is gone, through the roads a
    // removal takes: their steps and documents go, their stock comes back, and what another order cut of
    // their leftovers stays cut.
    void repairPassGoesThroughTheRemovalRoad()
    {
        freshStock();
        QString error;
        const int gone = saveOrder({ { { "框料", 4000, 2 } } }, &error);
        QVERIFY2(gone > 0, qPrintable(error));
        // Another order cuts one of its leftovers.
        const int other = saveOrder({ { { "框料", 1500, 1 } } }, &error);
        QVERIFY2(other > 0, qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("0.5 2"));
        // A third order whose line an earlier version removed without its rows.
        const int third = saveOrder({ { { "扇料", 3000, 1 } } }, &error);
        QVERIFY2(third > 0, qPrintable(error));
        const int goneLine = lineOf(gone, 0);
        for (const char* step : { "下料", "组装" })
            query(
                QStringLiteral("INSERT INTO `step_item` (`order_item_id`, `name`) VALUES (?, ?)"), { goneLine, step });
        query(QStringLiteral("DELETE FROM `order` WHERE `id` = ?"), { gone });
        query(QStringLiteral("DELETE FROM `order_item` WHERE `order_id` = ?"), { third });
        optimizeLists(OrderEntrySave::orphanRemoval());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order_item` WHERE `id` = ?", { goneLine }).toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `step_item` WHERE `order_item_id` = ?", { goneLine }).toInt(), 0);
        QCOMPARE(
            scalar("SELECT COUNT(*) FROM `stock_out` d WHERE NOT EXISTS (SELECT 1 FROM `order_item` i WHERE i.`id` "
                   "= d.`order_item_id`)")
                .toInt(),
            0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item`").toInt(), 1);
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // The other order holds the bar it cut from; nothing else is off the rack.
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(barsOut("扇料"), 0.0);
    }

    // A stored line opened in the order form, one cell of a row of its cutting list typed through the list's
    // view as the clerk types it (double-click, the new value, Enter), 完成计算 and 保存订单: the 小计 follows
    // the pieces, the stock taken is what they need, and the sawyer's sheet prints the row as stored. 扇框
    // 1420 x 4 is one bar (5.68 m) with a 0.32 m leftover.
    void cellTypedInTheFormsCuttingList_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("bars");
        QTest::addColumn<QString>("left");
        QTest::newRow("count down") << int(ColCount) << "2"
                                    << "1420|2|2840" << 1.0 << "3.16";
        QTest::newRow("count up") << int(ColCount) << "5"
                                  << "1420|5|7100" << 2.0 << "0.32 4.58";
        QTest::newRow("size up") << int(ColSize) << "2800"
                                 << "2800|4|11200" << 2.0 << "0.4 0.4";
        QTest::newRow("size down") << int(ColSize) << "700"
                                   << "700|4|2800" << 1.0 << "3.2";
    }
    void cellTypedInTheFormsCuttingList()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, row);
        QFETCH(double, bars);
        QFETCH(QString, left);
        freshStock();
        QString error;
        const int order = saveOrder({ { { "扇料", 1420, 4 } } }, &error);
        QVERIFY2(order > 0, qPrintable(error));
        const int line = lineOf(order, 0);
        // What the form asks of a line before it saves it.
        query(QStringLiteral("UPDATE `door` SET `width` = 1500, `height` = 1200, `count` = 1, `product_size` = "
                             "'1500*1200' WHERE `order_item_id` = ?"),
            { line });
        query(QStringLiteral("UPDATE `order_item` SET `description` = '窗', `code` = 'C-1' WHERE `id` = ?"), { line });
        QCOMPARE(barsOut("扇料"), 1.0);

        OrderForm entry;
        form = &entry;
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        entry.loadOrder(order);
        entry.selectItemRow(0);
        auto* list = field<QTableView>("outItemView");
        QCOMPARE(list->model()->rowCount(), 1);
        const QModelIndex cell = list->model()->index(0, column);
        list->scrollTo(cell);
        // The clerk's double-click on the cell: the press that makes it current, then the double-click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
        QWidget* editor = nullptr;
        QTRY_VERIFY((editor = list->viewport()->findChild<QAbstractSpinBox*>()) != nullptr
            || (editor = list->viewport()->findChild<QLineEdit*>()) != nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The list shows the 小计 its pieces make before anything is saved.
        QTRY_COMPARE(list->model()->index(0, ColTotal).data().toDouble(), row.section('|', 2).toDouble());
        click("pbSaveOrderItem");
        click("pbSave");
        form = nullptr;

        QCOMPARE(
            rows(QStringLiteral("SELECT `size`, `count`, `total` FROM `out_item` WHERE `order_item_id` = ?"), { line }),
            QStringList { row });
        QCOMPARE(barsOut("扇料"), bars);
        QCOMPARE(leftovers("扇料"), left);
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // The sawyer's sheet prints the row's count and 出库小计 as they were stored and taken.
        OrderItemModel printed(line);
        const QString sheet = printed.getOutItemTableHtml();
        QVERIFY2(sheet.contains(QStringLiteral("<td>%1</td>").arg(row.section('|', 2))), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("<td>%1</td>").arg(row.section('|', 1, 1))), qPrintable(sheet));
        QVERIFY2(!sheet.contains(QStringLiteral("<td>5680</td>")) || row.section('|', 2) == QLatin1String("5680"),
            qPrintable(sheet));
    }

    // A line saved again with two rows that read alike (the top and the bottom frame of a square window, and
    // its two sides): each new row takes over the lines of one old row, so both keep their stock, and what
    // the line holds stays as it was.
    void rowsThatReadAlikeKeepTheirStock()
    {
        freshStock();
        QString error;
        const int order = saveOrder({ window(1200, 1200, 1) }, &error);
        QVERIFY2(order > 0, qPrintable(error));
        const int line = lineOf(order, 0);
        const QString held = QStringLiteral(
            "SELECT s.`inventory_type`, s.`inventory_id`, s.`quantity` FROM `stock_out_item` s JOIN `out_item` o ON "
            "o.`id` = s.`out_item_id` WHERE o.`order_item_id` = ? ORDER BY s.`id`");
        const QStringList before = rows(held, { line });
        const double frame = barsOut("框料");
        const double sash = barsOut("扇料");
        const QString frameLeft = leftovers("框料");
        QVERIFY2(resaveLine(line, window(1200, 1200, 1), &error), qPrintable(error));
        for (int place = 0; place < 4; ++place)
            QVERIFY2(linesOfRow(rowOf(line, place)) > 0, qPrintable(QString::number(place)));
        QCOMPARE(rows(held, { line }), before);
        QCOMPARE(barsOut("框料"), frame);
        QCOMPARE(barsOut("扇料"), sash);
        QCOMPARE(leftovers("框料"), frameLeft);
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A line stored by an older version (before its stock-out lines said what they were taken for, or when
    // they said it as a text), the database upgraded, then a row's count typed alone: 中梃料 972 x 9 took
    // two bars; one piece takes one, and the other bar comes back.
    void lineStoredBeforeTheUpgrade_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 22") << 22;
        QTest::newRow("version 23") << 23;
    }
    void lineStoredBeforeTheUpgrade()
    {
        QFETCH(int, version);
        freshStock();
        QString error;
        const int order = saveOrder({ { { "框料", 972, 9 }, { "扇料", 1399, 1 } } }, &error);
        QVERIFY2(order > 0, qPrintable(error));
        const int line = lineOf(order, 0);
        QCOMPARE(barsOut("框料"), 2.0);
        QVERIFY(storedBeforeTheUpgrade(version));
        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
        QVERIFY2(typedAlone(line, rowOf(line, 0), ColCount, 1, &error), qPrintable(error));
        QCOMPARE(barsOut("框料"), 1.0);
        QCOMPARE(barsOut("扇料"), 1.0);
        QCOMPARE(
            rows(QStringLiteral("SELECT `size`, `count`, `total` FROM `out_item` WHERE `id` = ?"), { rowOf(line, 0) }),
            QStringList { "972|1|972" });
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A piece exactly as long as the longest bar cannot be cut from it either (the saw cut needs room): the
    // save is refused, saying that the piece is as long as the bar, not longer.
    void pieceAsLongAsTheBarIsRefusedAsSuch()
    {
        freshStock();
        QString error;
        QCOMPARE(saveOrder({ { { "框料", 6000, 2 }, { "扇料", 7000, 1 } } }, &error), -1);
        QVERIFY2(error.contains(QStringLiteral("下料单中这些料和库存中最长的整支一样长,没有留出锯口,一支料下不出:\n"
                                               "框料 6000毫米 × 2(库存中最长的整支6米)")),
            qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("下料单中这些料比库存中最长的整支还长,一支料下不出:\n"
                                               "扇料 7000毫米 × 1(库存中最长的整支6米)")),
            qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("框料 6000毫米 × 2(库存中最长的整支6米)\n扇料")), qPrintable(error));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `stock_out_item`").toInt(), 0);
        // A piece with room for the cut is taken.
        QVERIFY2(saveOrder({ { { "框料", 5999, 1 } } }, &error) > 0, qPrintable(error));
        QCOMPARE(barsOut("框料"), 1.0);
    }

    // A seeded random day of several hundred steps over orders whose lines cut from each other's leftovers:
    // orders and lines saved, lines saved again with other sizes, rows, lines and orders removed. After
    // every step the stock adds up and the leftover records hold; at the end, with every order gone, every
    // bar is back and no piece is left.
    void randomDayOfSharedLeftovers_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("allKinds");
        // The day's lines so far stored as by that older version and the database upgraded, half-way.
        QTest::addColumn<int>("upgradeFrom");
        // Half the steps cells typed alone.
        QTest::addColumn<bool>("mostlyTyped");
        QTest::newRow("saves and removals") << quint32(20261217) << 400 << false << 0 << false;
        QTest::newRow("every kind, seed 1") << quint32(81001) << 300 << true << 22 << false;
        QTest::newRow("every kind, seed 2") << quint32(81002) << 300 << true << 23 << false;
        QTest::newRow("every kind, seed 3") << quint32(81003) << 300 << true << 0 << false;
        QTest::newRow("every kind, seed 4") << quint32(89004) << 300 << true << 22 << false;
        QTest::newRow("cells typed, seed 5") << quint32(81005) << 200 << true << 0 << true;
        QTest::newRow("cells typed, seed 6") << quint32(81006) << 200 << true << 23 << true;
    }
    void randomDayOfSharedLeftovers()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        QFETCH(bool, allKinds);
        QFETCH(int, upgradeFrom);
        QFETCH(bool, mostlyTyped);
        freshStock(1000, allKinds);
        QRandomGenerator random(seed);
        QRandomGenerator targets(seed - 1);
        QString error;
        int shared = 0;
        int damaged = 0;
        for (int step = 0; step < steps; ++step) {
            if (upgradeFrom > 0 && step == steps / 2) {
                // What the older version left: a row's count changed and its stock kept (here every fifth row of a
                // profile that holds stock, one piece more at the amount a piece it had), where its lines noted
                // what they were taken for.
                if (upgradeFrom >= 23)
                    damaged = query(
                        QStringLiteral(
                            "UPDATE `out_item` o SET o.`total` = o.`total` + o.`total` / o.`count`, o.`count` = "
                            "o.`count` + 1 WHERE o.`count` > 0 AND o.`item_name` IN "
                            "('框料', '扇料') AND o.`id` % 5 = 0 AND o.`order_item_id` > 0 AND EXISTS (SELECT "
                            "1 FROM `stock_out_item` s WHERE s.`out_item_id` = o.`id`)"))
                                  .numRowsAffected();
                QVERIFY(storedBeforeTheUpgrade(upgradeFrom));
                // The repair pass (自动修复) finds those rows and brings them into line, and a second pass finds
                // nothing; without it the stock would not add up at the next step.
                // The day's orders were saved without codes: the pass names none of them.
                OrderEntrySave::repairRowStock(QStringLiteral("王"), {}, &error);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                const QStringList repaired = OrderEntrySave::repairRowStock(QStringLiteral("王"), {}, &error);
                QVERIFY2(repaired.isEmpty() && error.isEmpty(),
                    qPrintable(QStringLiteral("%1 %2").arg(repaired.join(' '), error)));
                const QString wrong = stockWrong() + rowsWrong();
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("after the repair pass: %1").arg(wrong)));
            }
            QString done;
            const bool ok = randomStep(random, targets, &done, &error, allKinds, mostlyTyped);
            QVERIFY2(ok, qPrintable(QStringLiteral("step %1, %2: %3").arg(step).arg(done, error)));
            const QString wrong = stockWrong() + rowsWrong();
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("step %1, %2: %3").arg(step).arg(done, wrong)));
            // What this version's saves booked matches the rows, and after the upgrade what the repair pass
            // brought into line: the repair pass finds nothing to bring into line.
            if ((upgradeFrom == 0 || step >= steps / 2) && step % 20 == 19) {
                const QStringList changed = OrderEntrySave::repairRowStock(QStringLiteral("王"), {}, &error);
                QVERIFY2(changed.isEmpty() && error.isEmpty(),
                    qPrintable(QStringLiteral("step %1: %2 %3").arg(step).arg(changed.join(' '), error)));
            }
            shared += scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s JOIN `inventory_left` p ON p.`id` "
                                            "= s.`inventory_id` JOIN `stock_out_item` m ON m.`id` = "
                                            "p.`stock_out_item_id` WHERE s.`inventory_type` = 1 AND m.`stock_out_id` "
                                            "<> s.`stock_out_id`"))
                          .toInt()
                > 0;
        }
        // The day shared leftovers: steps began with a line holding a cut of a piece another line's bar made.
        QVERIFY2(shared > 40, qPrintable(QString::number(shared)));
        qInfo("%d steps, %d with a leftover shared, %d rows out of line before the upgrade", steps, shared, damaged);
        for (const QString& order : rows(QStringLiteral("SELECT `id` FROM `order`"))) {
            OrderModel removed(order.toInt());
            QVERIFY(removed.removeWithItems());
            const QString wrong = stockWrong();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        // Every bar is back but those whose pieces were cleared as scrap: such a bar stays on its stock-out
        // line (the check above), and what is left of it is a leftover piece of that line.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item`")).toInt(), 0);
        const QString scrapBars = QStringLiteral(
            "SELECT COALESCE(SUM(`quantity`), 0) FROM `stock_out_item` WHERE COALESCE(`inventory_type`, 0) = 0");
        QCOMPARE(
            scalar(QStringLiteral("SELECT SUM(`quantity`) FROM `inventory`")).toDouble() + scalar(scrapBars).toDouble(),
            1000.0 * scalar(QStringLiteral("SELECT COUNT(*) FROM `inventory`")).toInt());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `inventory_left` p WHERE NOT EXISTS (SELECT 1 FROM "
                                       "`stock_out_item` s WHERE s.`id` = p.`stock_out_item_id`)"))
                     .toInt(),
            0);
        if (!allKinds)
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `inventory_left`")).toInt()
                    + scalar(QStringLiteral("SELECT COUNT(*) FROM `inventory_left_removed`")).toInt(),
                0);
    }

    // Two stations in step, each a seeded random run of steps over the same orders and the same leftovers:
    // at each step both draw the same order, line and row, so one line is removed or saved again by both
    // at once, a line goes while its order goes, a row while its line goes or is saved again; each cuts
    // from pieces the other's lines made and gives back what the other may hold a cut of. After every step
    // the stock adds up and the leftover records hold, and no save was refused for a lock held to the end.
    void twoStationsInterleaved()
    {
        freshStock(1000);
        QString error;
        for (int n = 0; n < 6; ++n)
            QVERIFY2(saveOrder({ window(1500, 1200, 2), door(2100, 900, 1) }, &error) > 0, qPrintable(error));
        QRandomGenerator random(20261218);
        for (int round = 0; round < 12; ++round) {
            QProcess* other = station(1000 + round, 3000 + round);
            QRandomGenerator targets(3000 + round);
            int busy = 0;
            for (int step = 0; step < 12; ++step) {
                other->write("go\n");
                QVERIFY(other->waitForBytesWritten(-1));
                QString done;
                if (!randomStep(random, targets, &done, &error) && error == RetryingTransaction::busyText())
                    ++busy;
                while (!other->canReadLine() && other->waitForReadyRead(-1)) { }
                QCOMPARE(other->readLine(), QByteArray("done\n"));
                const QString wrong = stockWrong();
                QVERIFY2(wrong.isEmpty(),
                    qPrintable(QStringLiteral("round %1, step %2, %3: %4").arg(round).arg(step).arg(done, wrong)));
            }
            other->closeWriteChannel();
            QVERIFY(other->waitForFinished(-1));
            QCOMPARE(other->exitStatus(), QProcess::NormalExit);
            QCOMPARE(other->exitCode() + busy, 0);
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("SHARED_STATION"))
        return runStation();
    QApplication app(argc, argv);
    TestSharedLeftovers test;
    return TestSupport::execPart(&test, argc, argv);
}
#include "tst_sharedleftovers.moc"
