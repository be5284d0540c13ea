#include "dbupgrade.h"

#include "adminconnection.h"
#include "createusertables.h"
#include "globalparam.h"
#include "localsetting.h"
#include "ordersummary.h"
#include "recordsql.h"
#include "shippedschema.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <functional>

namespace {

// One step of the upgrade. A table step creates the table as the shipped schema defines it when it
// is missing; a column step adds a missing column, or widens an older type, to the shipped definition;
// an index step adds a missing index of the shipped schema. Every table of the shipped schema ends up InnoDB.
struct Step {
    enum Kind { Table, Column, Index };
    Kind kind;
    const char* table;
    const char* name = "";
    const char* after = "";
    // The historical list changed these columns whatever their type was.
    bool forceType = false;
};

Step table(const char* t)
{
    return Step { Step::Table, t };
}
Step column(const char* t, const char* c, const char* after = "")
{
    return Step { Step::Column, t, c, after };
}
Step retype(const char* t, const char* c)
{
    return Step { Step::Column, t, c, "", true };
}
Step index(const char* t, const char* name)
{
    return Step { Step::Index, t, name };
}

// In the order of the historical list, whose AFTER clauses give the column order.
const QList<Step>& steps()
{
    static const QList<Step> list {
        retype("step_define", "price"),
        table("door_ext"),
        table("pic_list"),
        column("door_ext", "suit_count", "pic_data"),
        column("door_ext", "color"),
        column("door_ext", "pic_data", "open_way"),
        column("pic_list", "pic_data", "name"),
        column("order_item", "order_code"),
        column("order_item", "customer"),
        column("order_item", "color"),
        column("order_item_label", "order_code"),
        column("order_item_label", "customer"),
        column("order_item_label", "color"),
        column("order_item_label", "last_print_type", "color"),
        retype("customer", "fax"),
        column("step_item", "customer", "order_code"),
        column("step_item", "item_name", "customer"),
        column("step_item", "size", "item_code"),
        column("step_item", "color", "size"),
        column("step_item", "status", "note"),
        column("step_item_label", "customer", "order_code"),
        column("step_item_label", "item_name", "customer"),
        column("step_item_label", "size", "item_code"),
        column("step_item_label", "color", "size"),
        column("step_item_label", "status", "note"),
        table("make_log"),
        column("inventory", "length", "color"),
        column("inventory", "weight_rate", "length"),
        column("inventory", "trash", "length"),
        table("sale_item"),
        retype("sale_item", "length"),
        column("sale_item", "stock_out_flag", "discount"),
        column("sale_item", "inventory_id", "stock_out_flag"),
        table("sale"),
        column("stock_out", "order_id", "product"),
        column("stock_out", "order_item_id", "order_id"),
        column("stock_out_item", "out_item_id", "money"),
        column("stock_out_item", "length", "color"),
        column("stock_out_item", "note", "money"),
        column("stock_in_item", "length", "color"),
        column("stock_in_item", "note", "money"),
        table("inventory_left"),
        column("stock_out_item", "inventory_type", "out_item_id"),
        // The piece labels are scratch rows: kept as they are, created when missing.
        table("out_item_label"),
        column("order", "order_description", "process_status"),
        column("order_item", "last_print_type", "color"),
        index("order_item", "order_code"),
        index("stock_out", "idx_stock_out_order"),
        index("stock_out", "idx_stock_out_order_item"),
        index("stock_out_item", "idx_stock_out_item_out_item"),
        table("report"),
        table("user"),
        table("privilege"),
        table("role"),
        table("parameter"),
        column("order_item", "print_count"),
        column("inventory_left", "stock_out_item_id"),
        index("inventory_left", "idx_inventory_left_made_by"),
        table("inventory_left_removed"),
        table("stock_code"),
        index("stock_out", "idx_stock_out_code"),
        index("inventory_left_removed", "idx_inventory_left_removed_made_by"),
        index("step_item", "open_steps"),
        table("print"),
        index("print", "uq_print_order"),
        table("entry_temp_id"),
        index("report", "uq_report_name"),
        table("sale_code"),
        index("sale", "uq_sale_code"),
        column("order_item_label", "print_count"),
        column("inventory_left", "length_made", "stock_out_item_id"),
        column("inventory_left_removed", "length_made", "stock_out_item_id"),
        column("inventory_check", "last_in_item_id", "handler"),
        column("inventory_check", "last_out_item_id", "last_in_item_id"),
        column("inventory_left", "bar_piece_id", "length_made"),
        column("inventory_left_removed", "bar_piece_id", "length_made"),
        column("stock_out_item", "cut_for", "inventory_type"),
        column("stock_out_item", "cut_length", "cut_for"),
        column("stock_out_item", "cut_count", "cut_length"),
        column("stock_out_item", "cut_total", "cut_count"),
    };
    return list;
}

bool run(QSqlQuery& query, const QString& statement)
{
    return RecordSql::run(query, statement);
}

bool tableExists(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = ?"));
    q.addBindValue(table);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

struct ColumnInfo {
    bool exists = false;
    QString dataType;
    qlonglong length = 0;
};

ColumnInfo columnInfo(const QSqlDatabase& db, const QString& table, const QString& column)
{
    ColumnInfo info;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?"));
    q.addBindValue(table);
    q.addBindValue(column);
    if (q.exec() && q.next()) {
        info.exists = true;
        info.dataType = q.value(0).toString().toLower();
        info.length = q.value(1).toLongLong();
    }
    return info;
}

bool indexExists(const QSqlDatabase& db, const QString& table, const QString& name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = ? AND INDEX_NAME = ?"));
    q.addBindValue(table);
    q.addBindValue(name);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

QString tableEngine(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = ?"));
    q.addBindValue(table);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// Rank of a type within its family; a change is made only towards a wider type, so no value is cut.
int widthRank(const QString& type)
{
    static const QHash<QString, int> ranks { { "char", 1 }, { "varchar", 2 }, { "tinytext", 3 }, { "text", 4 },
        { "mediumtext", 5 }, { "longtext", 6 }, { "tinyblob", 11 }, { "blob", 12 }, { "mediumblob", 13 },
        { "longblob", 14 } };
    return ranks.value(type, 0);
}

bool needsChange(const ColumnInfo& current, const ColumnInfo& wanted, bool forceType)
{
    if (current.dataType == wanted.dataType)
        return current.length < wanted.length;
    const int from = widthRank(current.dataType);
    const int to = widthRank(wanted.dataType);
    const bool sameFamily = from > 0 && to > 0 && (from < 10) == (to < 10);
    if (forceType)
        return !(sameFamily && from > to);
    return sameFamily && from < to;
}

// The data type and, for character columns, the length a column definition gives.
ColumnInfo definedType(const QString& definition)
{
    static const QRegularExpression type(QStringLiteral("^(\\w+)(?:\\s*\\(\\s*(\\d+)\\s*\\))?"));
    const QRegularExpressionMatch m = type.match(definition);
    ColumnInfo info;
    info.exists = m.hasMatch();
    info.dataType = m.captured(1).toLower();
    if (info.dataType == QLatin1String("varchar") || info.dataType == QLatin1String("char"))
        info.length = m.captured(2).toLongLong();
    return info;
}

// Older databases may hold several counter rows for one order; they are added up into the first one
// before the key that allows one row per order is made.
bool mergePrintCounters(QSqlQuery& query)
{
    QStringList sums, sets;
    for (const char* c :
        { "planner_form", "delivery_form", "work_tag", "work_form", "order_confirm_form", "money_check_form" }) {
        sums << QStringLiteral("SUM(COALESCE(`%1`, 0)) AS `%1`").arg(QLatin1String(c));
        sets << QStringLiteral("p.`%1` = d.`%1`").arg(QLatin1String(c));
    }
    return run(query,
               QStringLiteral("UPDATE `print` p JOIN (SELECT MIN(`id`) AS `keep`, %1 FROM `print` WHERE `order_id` IS "
                              "NOT NULL GROUP BY `order_id` HAVING COUNT(*) > 1) d ON p.`id` = d.`keep` SET %2")
                   .arg(sums.join(QStringLiteral(", ")), sets.join(QStringLiteral(", "))))
        && run(query,
            QStringLiteral("DELETE p FROM `print` p JOIN (SELECT `order_id`, MIN(`id`) AS `keep` FROM `print` "
                           "WHERE `order_id` IS NOT NULL GROUP BY `order_id` HAVING COUNT(*) > 1) d "
                           "ON p.`order_id` = d.`order_id` AND p.`id` <> d.`keep`"));
}

// Stock document codes an older version gave twice: the document holding a code longest keeps it, each
// other one gets the next free number of its day (yyyyMMdd-n), or a number behind its code when the code is
// not of that form. Codes are compared as the key compares them (the column's collation), and an empty code
// is no code.
bool renumberCodes(const QSqlDatabase& db, QSqlQuery& query, const QString& table)
{
    if (!run(query, QStringLiteral("UPDATE `%1` SET `code` = NULL WHERE `code` = ''").arg(table)))
        return false;
    if (!run(query,
            QStringLiteral("SELECT d.`id`, d.`code` FROM `%1` d JOIN (SELECT MIN(`id`) AS `keep`, `code` FROM `%1` "
                           "WHERE `code` IS NOT NULL GROUP BY `code` HAVING COUNT(*) > 1) r "
                           "ON d.`code` = r.`code` AND d.`id` <> r.`keep` ORDER BY d.`id`")
                .arg(table)))
        return false;
    QList<QPair<int, QString>> rows;
    while (query.next())
        rows << qMakePair(query.value(0).toInt(), query.value(1).toString());
    const auto taken = [&db, &table](const QString& code, bool* failed) {
        QSqlQuery c(db);
        c.prepare(QStringLiteral("SELECT 1 FROM `%1` WHERE `code` = ? LIMIT 1").arg(table));
        c.addBindValue(code);
        if (!c.exec()) {
            *failed = true;
            return false;
        }
        return c.next();
    };
    static const QRegularExpression dayCode(QStringLiteral("^(\\d{8}-)(\\d+)$"));
    QHash<QString, int> next;
    for (const auto& row : std::as_const(rows)) {
        bool failed = false;
        QString code;
        const QRegularExpressionMatch m = dayCode.match(row.second);
        if (m.hasMatch()) {
            const QString prefix = m.captured(1);
            if (!next.contains(prefix)) {
                QSqlQuery c(db);
                c.prepare(QStringLiteral("SELECT `code` FROM `%1` WHERE `code` LIKE ?").arg(table));
                c.addBindValue(prefix + QLatin1Char('%'));
                if (!c.exec())
                    return false;
                int highest = 0;
                while (c.next())
                    highest = std::max(highest, c.value(0).toString().mid(prefix.size()).toInt());
                next.insert(prefix, highest + 1);
            }
            do
                code = prefix + QString::number(next[prefix]++);
            while (taken(code, &failed) && !failed);
        } else {
            int n = 2;
            do
                code = row.second + QLatin1Char('-') + QString::number(n++);
            while (taken(code, &failed) && !failed);
        }
        if (failed)
            return false;
        if (!RecordSql::exec(
                db, QStringLiteral("UPDATE `%1` SET `code` = ? WHERE `id` = ?").arg(table), { code, row.first }))
            return false;
    }
    return true;
}

bool renameDuplicateReports(QSqlQuery& query);
// Work log rows: a blank row held step 0, which becomes no step (NULL); a step logged more than once (two
// workstations at the same moment) keeps its first row, the one every look-up of the step's row has used.
bool mergeWorkLog(QSqlQuery& query)
{
    return run(query, QStringLiteral("UPDATE `make_log` SET `step_item_id` = NULL WHERE `step_item_id` <= 0"))
        && run(query,
            QStringLiteral(
                "DELETE l FROM `make_log` l JOIN (SELECT `step_item_id`, MIN(`id`) AS `keep` FROM `make_log` "
                "WHERE `step_item_id` IS NOT NULL GROUP BY `step_item_id` HAVING COUNT(*) > 1) d "
                "ON l.`step_item_id` = d.`step_item_id` AND l.`id` <> d.`keep`"));
}

// Makes the rows of an older database agree with a unique key of today's schema before the key is added,
// wherever the upgrade adds it (a listed step or the completion from the schema).
bool mendForUniqueKey(const QSqlDatabase& db, QSqlQuery& query, const QString& table, const QString& key)
{
    if (table == QLatin1String("print") && key == QLatin1String("uq_print_order"))
        return mergePrintCounters(query);
    if ((table == QLatin1String("stock_out") && key == QLatin1String("idx_stock_out_code"))
        || (table == QLatin1String("stock_in") && key == QLatin1String("idx_stock_in_code")))
        return renumberCodes(db, query, table);
    if (table == QLatin1String("report") && key == QLatin1String("uq_report_name"))
        return renameDuplicateReports(query);
    if (table == QLatin1String("make_log") && key == QLatin1String("step_item_id"))
        return mergeWorkLog(query);
    return true;
}

// Older databases may hold one template name on several rows; every row after the first gets its id
// appended to its name, so each template keeps its text under a name of its own before the key is made.
bool renameDuplicateReports(QSqlQuery& query)
{
    return run(query,
        QStringLiteral("UPDATE `report` r JOIN (SELECT `report_name`, MIN(`id`) AS `keep` FROM `report` WHERE "
                       "`report_name` IS NOT NULL GROUP BY `report_name` HAVING COUNT(*) > 1) d ON r.`report_name` = "
                       "d.`report_name` AND r.`id` <> d.`keep` SET r.`report_name` = CONCAT(LEFT(r.`report_name`, 50), "
                       "'_', r.`id`)"));
}

// Older databases may hold one sale code on several sales (nothing kept codes apart) and empty codes;
// before the key that allows one sale per code, an empty code becomes none and every later sale
// sharing a code gets its own id appended, so no sale is lost and the first keeps what was printed.
bool mendSaleCodes(QSqlQuery& query)
{
    return run(query, QStringLiteral("UPDATE `sale` SET `code` = NULL WHERE `code` = ''"))
        && run(query,
            QStringLiteral("UPDATE `sale` s JOIN (SELECT `code`, MIN(`id`) AS `keep` FROM `sale` WHERE `code` IS NOT "
                           "NULL GROUP BY `code` HAVING COUNT(*) > 1) d ON s.`code` = d.`code` AND s.`id` <> d.`keep` "
                           "SET s.`code` = CONCAT(s.`code`, '-', s.`id`)"));
}

bool runStep(const QSqlDatabase& db, const Step& step, const ShippedSchema& shipped)
{
    const QString table = QString::fromLatin1(step.table);
    const QString name = QString::fromLatin1(step.name);
    if (!shipped.contains(table)) {
        qWarning("schema upgrade: the shipped schema does not define table %s", qPrintable(table));
        return false;
    }
    const ShippedTable& definition = shipped.table(table);
    QSqlQuery query(db);
    if (step.kind == Step::Table)
        return tableExists(db, table) || run(query, definition.create);
    if (!tableExists(db, table)) {
        qWarning("schema upgrade: table %s is missing, cannot add %s", qPrintable(table), qPrintable(name));
        return false;
    }
    if (step.kind == Step::Index) {
        if (indexExists(db, table, name) || !definition.keyColumns.contains(name))
            return true;
        const bool unique = definition.uniqueKeys.contains(name);
        if (unique && !mendForUniqueKey(db, query, table, name))
            return false;
        if (unique && table == QLatin1String("sale") && !mendSaleCodes(query))
            return false;
        return run(query,
            QStringLiteral("ALTER TABLE `%1` ADD %2KEY `%3` %4")
                .arg(table, unique ? QStringLiteral("UNIQUE ") : QString(), name, definition.keyColumns.value(name)));
    }
    if (!definition.definitions.contains(name)) {
        qWarning("schema upgrade: the shipped schema has no column %s.%s", qPrintable(table), qPrintable(name));
        return false;
    }
    const QString columnDefinition = definition.definitions.value(name);
    const ColumnInfo info = columnInfo(db, table, name);
    if (!info.exists) {
        QString statement = QStringLiteral("ALTER TABLE `%1` ADD `%2` %3").arg(table, name, columnDefinition);
        if (*step.after)
            statement += QStringLiteral(" AFTER `%1`").arg(QString::fromLatin1(step.after));
        return run(query, statement);
    }
    if (!needsChange(info, definedType(columnDefinition), step.forceType))
        return true;
    return run(query, QStringLiteral("ALTER TABLE `%1` MODIFY `%2` %3").arg(table, name, columnDefinition));
}

// What a table holds now, as the server describes it.
struct LiveColumn {
    QString type;
    bool nullable = true;
    QString defaultValue;
    bool defaultIsNull = true;
    QString extra;
    qlonglong longest = -1;
};

struct LiveKey {
    bool unique = false;
    QStringList columns;
};

QHash<QString, LiveColumn> liveColumns(const QSqlDatabase& db, const QString& table)
{
    QHash<QString, LiveColumn> out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA FROM "
                             "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"));
    q.addBindValue(table);
    if (!q.exec())
        return out;
    while (q.next()) {
        LiveColumn c;
        c.type = q.value(1).toString().toLower();
        c.nullable = q.value(2).toString() == QLatin1String("YES");
        c.defaultIsNull
            = q.value(3).isNull() || q.value(3).toString().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
        c.defaultValue = q.value(3).toString();
        c.extra = q.value(4).toString().toLower();
        out.insert(q.value(0).toString(), c);
    }
    return out;
}

QHash<QString, LiveKey> liveKeys(const QSqlDatabase& db, const QString& table)
{
    QHash<QString, LiveKey> out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                             "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY INDEX_NAME, SEQ_IN_INDEX"));
    q.addBindValue(table);
    if (!q.exec())
        return out;
    while (q.next()) {
        LiveKey& k = out[q.value(0).toString()];
        k.unique = q.value(1).toInt() == 0;
        k.columns << q.value(2).toString();
    }
    return out;
}

// The column names of a key's column list "(`a`, `b`)".
QStringList namesIn(const QString& list)
{
    static const QRegularExpression name(QStringLiteral("`([^`]+)`"));
    QStringList out;
    for (auto it = name.globalMatch(list); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// Whether a column holds what its shipped definition asks for: type, nullability, default and auto
// increment. `keepType` tells that the column's type differs in a way the upgrade leaves alone: a wider type
// or one of another family.
bool columnMatches(const QSqlDatabase& db, const QString& table, const QString& column, const LiveColumn& live,
    const QString& definition, bool* keepType)
{
    *keepType = false;
    static const QRegularExpression typeText(
        QStringLiteral("^(\\w+(?:\\s*\\([^)]*\\))?(?:\\s+unsigned)?)"), QRegularExpression::CaseInsensitiveOption);
    const QString wantedType = typeText.match(definition).captured(1).toLower().remove(QLatin1Char(' '));
    const QString upper = definition.toUpper();
    const bool wantedNullable = !upper.contains(QLatin1String("NOT NULL"));
    const bool wantedAuto = upper.contains(QLatin1String("AUTO_INCREMENT"));
    static const QRegularExpression defaultText(
        QStringLiteral("\\bDEFAULT\\s+('(?:[^']|'')*'|[^\\s,]+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch d = defaultText.match(definition);
    const QString wantedDefault = d.hasMatch() ? d.captured(1) : QString();
    const bool wantedDefaultNull
        = !d.hasMatch() || wantedDefault.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
    bool sameDefault = wantedDefaultNull == live.defaultIsNull;
    if (sameDefault && !wantedDefaultNull) {
        const QString liveDefault = live.defaultValue;
        // The server quotes text defaults and may write a number without quotes.
        const auto bare = [](QString v) {
            if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
                return v.mid(1, v.size() - 2);
            // A function default: the server writes it in lower case with its parentheses.
            v = v.toLower();
            if (v.endsWith(QLatin1String("()")))
                v.chop(2);
            return v;
        };
        sameDefault = bare(liveDefault) == bare(wantedDefault);
    }
    QString liveType = live.type;
    liveType.remove(QLatin1Char(' '));
    // Display widths of integers are not kept by every server version.
    const bool sameType = liveType == wantedType
        || (wantedType.startsWith(QLatin1String("int"))
            && liveType.section(QLatin1Char('('), 0, 0) == wantedType.section(QLatin1Char('('), 0, 0));
    if (!sameType) {
        const ColumnInfo current = columnInfo(db, table, column);
        const ColumnInfo wanted = definedType(definition);
        // Only a wider type of the same family is taken; any other change of type could lose values.
        *keepType = !needsChange(current, wanted, false);
    }
    return sameType && wantedNullable == live.nullable && sameDefault
        && wantedAuto == live.extra.contains(QLatin1String("auto_increment"));
}

// The columns of a table in their order.
QStringList columnOrder(const QSqlDatabase& db, const QString& table)
{
    QStringList out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                             "TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
    q.addBindValue(table);
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// Puts the shipped columns of a table in their shipped order (the lists read columns by position); a column
// the shipped schema no longer has goes behind them. Each column keeps the definition it has.
bool orderColumns(const QSqlDatabase& db, const QString& table, const ShippedTable& shipped)
{
    QStringList live = columnOrder(db, table);
    QStringList known = live;
    known.removeIf([&shipped](const QString& c) { return !shipped.definitions.contains(c); });
    if (known == shipped.columns)
        return true;
    QSqlQuery query(db);
    if (!run(query, QStringLiteral("SHOW CREATE TABLE `%1`").arg(table)) || !query.next())
        return false;
    const ShippedTable current = ShippedSchema::readCreate(query.value(1).toString());
    bool ok = true;
    for (qsizetype i = 0; i < shipped.columns.size(); ++i) {
        const QString& column = shipped.columns.at(i);
        const qsizetype at = live.indexOf(column);
        const qsizetype wanted = i == 0 ? 0 : live.indexOf(shipped.columns.at(i - 1)) + 1;
        if (at < 0 || at == wanted)
            continue;
        ok = run(query,
                 QStringLiteral("ALTER TABLE `%1` MODIFY %2 %3")
                     .arg(table, current.columnEntry(column), shipped.place(column)))
            && ok;
        live.move(at, at < wanted ? wanted - 1 : wanted);
    }
    return ok;
}

// Brings one existing table to its shipped definition: the primary key, every missing column in its
// shipped place, every column to its shipped definition (a type only to a wider one of its family) and its
// shipped place, and the shipped keys (a key the shipped schema names differently, or not at all, goes).
bool completeTable(const QSqlDatabase& db, const QString& table, const ShippedTable& shipped)
{
    bool ok = true;
    QSqlQuery query(db);
    QHash<QString, LiveColumn> columns = liveColumns(db, table);
    QHash<QString, LiveKey> keys = liveKeys(db, table);
    if (keys.value(QStringLiteral("PRIMARY")).columns != shipped.primaryColumns) {
        QStringList parts;
        if (keys.contains(QStringLiteral("PRIMARY")))
            parts << QStringLiteral("DROP PRIMARY KEY");
        for (const QString& column : shipped.primaryColumns)
            parts << (columns.contains(column)
                    ? QStringLiteral("MODIFY %1").arg(shipped.columnEntry(column))
                    : QStringLiteral("ADD %1 %2").arg(shipped.columnEntry(column), shipped.place(column)));
        if (!shipped.primaryColumns.isEmpty())
            parts << QStringLiteral("ADD PRIMARY KEY %1").arg(shipped.primaryKey);
        ok = run(query, QStringLiteral("ALTER TABLE `%1` %2").arg(table, parts.join(QStringLiteral(", ")))) && ok;
        columns = liveColumns(db, table);
    }
    for (const QString& column : shipped.columns) {
        const QString definition = shipped.definitions.value(column);
        if (!columns.contains(column)) {
            ok = run(query,
                     QStringLiteral("ALTER TABLE `%1` ADD %2 %3")
                         .arg(table, shipped.columnEntry(column), shipped.place(column)))
                && ok;
            continue;
        }
        bool keepType = false;
        if (columnMatches(db, table, column, columns.value(column), definition, &keepType) || keepType)
            continue;
        ok = run(query, QStringLiteral("ALTER TABLE `%1` MODIFY %2").arg(table, shipped.columnEntry(column))) && ok;
    }
    ok = orderColumns(db, table, shipped) && ok;
    keys = liveKeys(db, table);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.key() == QLatin1String("PRIMARY"))
            continue;
        const bool same = shipped.keyColumns.contains(it.key())
            && namesIn(shipped.keyColumns.value(it.key())) == it->columns
            && shipped.uniqueKeys.contains(it.key()) == it->unique;
        if (!same)
            ok = run(query, QStringLiteral("ALTER TABLE `%1` DROP KEY `%2`").arg(table, it.key())) && ok;
    }
    keys = liveKeys(db, table);
    for (const QString& key : shipped.keys) {
        if (keys.contains(key))
            continue;
        if (shipped.uniqueKeys.contains(key) && !mendForUniqueKey(db, query, table, key)) {
            ok = false;
            continue;
        }
        ok = run(query,
                 QStringLiteral("ALTER TABLE `%1` ADD %2KEY `%3` %4")
                     .arg(table, shipped.uniqueKeys.contains(key) ? QStringLiteral("UNIQUE ") : QString(), key,
                         shipped.keyColumns.value(key)))
            && ok;
    }
    return ok;
}

// Every shipped table that is missing, created as the schema defines it with its seed rows; the names of
// those created.
bool createMissingTables(const QSqlDatabase& db, const ShippedSchema& shipped, QStringList* created)
{
    bool ok = true;
    QSqlQuery query(db);
    for (const ShippedTable& table : shipped.tables()) {
        if (tableExists(db, table.name))
            continue;
        if (!run(query, table.create)) {
            ok = false;
            continue;
        }
        *created << table.name;
        for (const QString& seed : table.seeds)
            ok = run(query, seed) && ok;
    }
    return ok;
}

// Every table of the shipped schema that the database holds, not only those the steps touch: transactions
// span tables of all subsystems, and a table left on an engine without them would silently opt out.
bool convertToInnoDb(const QSqlDatabase& db, const ShippedSchema& shipped)
{
    QStringList tables = shipped.tableNames();
    for (const Step& step : steps())
        if (!tables.contains(QLatin1String(step.table)))
            tables << QString::fromLatin1(step.table);
    tables.sort();
    bool ok = true;
    for (const QString& table : std::as_const(tables)) {
        const QString engine = tableEngine(db, table);
        if (engine.isEmpty() || engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0)
            continue;
        QSqlQuery query(db);
        ok = run(query, QStringLiteral("ALTER TABLE `%1` ENGINE=InnoDB").arg(table)) && ok;
    }
    return ok;
}

// The first schema version that keeps the per-order summary.
constexpr int SummaryVersion = 14;
// The first schema version that stores a blank spec or colour of stock as an empty text, never NULL.
constexpr int BlankStockTextVersion = 18;

// Stock is looked up by plain equalities on (name, spec, colour): a blank spec or colour an older version
// stored as NULL becomes the empty text every road writes now.
bool storeBlankStockAsText(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    for (const char* table : { "inventory", "inventory_left", "inventory_left_removed" })
        for (const char* column : { "spec", "color" })
            if (!run(query,
                    QStringLiteral("UPDATE `%1` SET `%2` = '' WHERE `%2` IS NULL")
                        .arg(QLatin1String(table), QLatin1String(column))))
                return false;
    return true;
}

// The first schema version whose stock-out lines of cutting-list rows say, in numbers, what pieces they were
// taken for.
constexpr int CutPiecesVersion = 24;

// The stock road judges a row's stock-out lines by the pieces they were taken for. Lines of an older version
// get them: those that said so in a text ("size*count=total") from that text, and the lines of a row none of
// whose lines said anything (taken before any did) from the row as it is stored, which is what they were
// taken for. A bar line passed to its row because the row cut a piece of that bar (beside lines that have a
// text, or the row's own cut of a piece the bar made) was taken for no piece of the row, and stays without.
// The text is then emptied: nothing reads it any more.
bool describeCutPieces(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!run(query,
            QStringLiteral("UPDATE `stock_out_item` SET `cut_length` = SUBSTRING_INDEX(`cut_for`, '*', 1) + 0, "
                           "`cut_count` = SUBSTRING_INDEX(SUBSTRING_INDEX(`cut_for`, '=', 1), '*', -1) + 0, "
                           "`cut_total` = SUBSTRING_INDEX(`cut_for`, '=', -1) + 0 WHERE `cut_count` IS NULL AND "
                           "`cut_for` REGEXP '^[0-9.]+(e[-+]?[0-9]+)?[*][0-9]+=[0-9.]+(e[-+]?[0-9]+)?$'")))
        return false;
    if (!run(query,
            QStringLiteral(
                "UPDATE `stock_out_item` s JOIN `out_item` o ON o.`id` = s.`out_item_id` LEFT JOIN (SELECT DISTINCT "
                "`out_item_id` FROM `stock_out_item` WHERE `cut_count` IS NOT NULL OR `cut_for` IS NOT NULL) d ON "
                "d.`out_item_id` = "
                "s.`out_item_id` LEFT JOIN (SELECT p.`stock_out_item_id` AS `bar`, c.`out_item_id` FROM "
                "`stock_out_item` c JOIN `inventory_left` p ON p.`id` = c.`inventory_id` WHERE c.`inventory_type` = 1 "
                "UNION SELECT k.`stock_out_item_id`, c.`out_item_id` FROM `stock_out_item` c JOIN "
                "`inventory_left_removed` k ON k.`piece_id` = c.`inventory_id` WHERE c.`inventory_type` = 1) b ON "
                "b.`bar` = s.`id` AND b.`out_item_id` = s.`out_item_id` SET s.`cut_length` = CASE WHEN TRIM(o.`size`) "
                "REGEXP '^[0-9]+([.][0-9]+)?$' THEN TRIM(o.`size`) + 0 ELSE 0 END, s.`cut_count` = "
                "COALESCE(o.`count`, 0), s.`cut_total` = COALESCE(o.`total`, 0) WHERE s.`out_item_id` > 0 AND "
                "s.`cut_count` IS NULL AND d.`out_item_id` IS NULL AND b.`bar` IS NULL")))
        return false;
    return run(query, QStringLiteral("UPDATE `stock_out_item` SET `cut_for` = NULL WHERE `cut_for` IS NOT NULL"));
}

int recordedSchemaVersion(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT `pvalue` FROM `parameter` WHERE `pname` = ? ORDER BY `id` LIMIT 1"));
    q.addBindValue(schemaVersionKey());
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

bool recordSchemaVersion(const QSqlDatabase& db, int version)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM `parameter` WHERE `pname` = ?"));
    q.addBindValue(schemaVersionKey());
    if (!q.exec() || !q.next())
        return false;
    return RecordSql::exec(db,
        q.value(0).toInt() > 0 ? QStringLiteral("UPDATE `parameter` SET `pvalue` = ? WHERE `pname` = ?")
                               : QStringLiteral("INSERT INTO `parameter` (`pvalue`, `pname`) VALUES (?, ?)"),
        { QString::number(version), schemaVersionKey() });
}

// The standard progress dialog of the repair passes: never modal, never consulted for cancelling.
// Reports a pass's progress in percent through the caller's callback, which may be empty.
class PassProgress {
public:
    PassProgress(const RepairProgress& report, const QString& label)
        : m_report(report)
        , m_label(label)
    {
        set(0);
    }
    // After record i of n of the outer loop.
    void step(int i, int n) { set(int(std::floor(100.0 / n * i + 0.5))); }
    void set(int percent)
    {
        if (m_report)
            m_report(m_label, percent);
    }
    void setLabel(const QString& label) { m_label = label; }

private:
    RepairProgress m_report;
    QString m_label;
};

QList<int> ids(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
{
    QList<int> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!RecordSql::run(db, q, statement, values))
        return out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

QList<int> orderItemIds(const QSqlDatabase& db, int orderId)
{
    return ids(db, QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ?"), { orderId });
}

// The first row a statement gives; false when it fails or gives none.
bool firstRow(const QSqlDatabase& db, QSqlQuery& q, const QString& statement, const QVariantList& values)
{
    return RecordSql::run(db, q, statement, values) && q.next();
}

// The id of a line's first row in a child table, inserting an empty one when there is none (as saving the
// line's record does).
int childRow(const QSqlDatabase& db, const QString& table, const QString& keyColumn, int key)
{
    const QList<int> rows
        = ids(db, QStringLiteral("SELECT `id` FROM `%1` WHERE `%2` = ?").arg(table, keyColumn), { key });
    if (!rows.isEmpty())
        return rows.first();
    QSqlQuery insert(db);
    if (!RecordSql::run(
            db, insert, QStringLiteral("INSERT INTO `%1` (`%2`) VALUES (?)").arg(table, keyColumn), { key }))
        return -1;
    return insert.lastInsertId().toInt();
}

bool stopped(const RepairRun& run)
{
    return run.stopped && run.stopped();
}

// One piece of a repair pass (an order's lines, a stock item) stored as one transaction: when a statement or the
// commit fails, nothing of it is stored and what it was and why is added to failed. stop tells whether the rest of
// the pass would meet the same (a restore runs, the server is out of reach, the clerk stopped the run): the pass then
// ends there. A piece that failed because the clerk's stop cut it short is no failure of its own.
bool storePiece(
    const RepairRun& run, const QString& what, const std::function<bool()>& work, QStringList* failed, bool* stop)
{
    TransactionGuard guard(run.db);
    if (guard.isActive() && work() && guard.commit())
        return true;
    guard.rollback();
    *stop = stopped(run) || RecordSql::lastRestoreRefused() || RecordSql::lastServerUnreachable();
    if (!stopped(run))
        failed->append(what + QStringLiteral("：") + RecordSql::failureText());
    return false;
}

QString orderPiece(const QString& code, int id)
{
    return QCoreApplication::translate("DbUpgrade", "订单 %1").arg(code.isEmpty() ? QString::number(id) : code);
}

} // namespace

int databaseSchemaVersion()
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `pvalue` FROM `parameter` WHERE `pname` = ? ORDER BY `id` LIMIT 1"));
    q.addBindValue(schemaVersionKey());
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

namespace {
bool (*s_reportTableCreator)() = nullptr;
}

void installReportTableCreator(bool (*create)())
{
    s_reportTableCreator = create;
}

bool (*reportTableCreator())()
{
    return s_reportTableCreator;
}

bool upgradeDatabaseSchema()
{
    return finishSchemaUpgrade(upgradeTablesOf(QSqlDatabase::database()));
}

bool upgradeDatabaseSchema(const QSqlDatabase& db)
{
    return finishSchemaUpgrade(upgradeTables(db));
}

bool upgradeTablesOf(
    const QSqlDatabase& db, const std::function<void(const QSqlDatabase* administrator)>& administrator)
{
    // Tables are altered by the server's administrator on the server's own workstation: the account
    // the workstations share may not. Elsewhere db's account tries.
    AdminConnection admin(db.databaseName());
    if (!admin.sameServerAs(db))
        return upgradeTables(db);
    const QSqlDatabase adminDb = admin.database();
    if (administrator)
        administrator(&adminDb);
    const bool upgraded = upgradeTables(adminDb);
    if (administrator)
        administrator(nullptr);
    return upgraded;
}

bool finishSchemaUpgrade(bool tablesUpgraded)
{
    // What the tables' own modules create goes after the steps; their results do not count.
    if (s_reportTableCreator)
        s_reportTableCreator();
    createUserTables();
    if (tablesUpgraded)
        LocalSetting::setUpgradeDatabaseVersion(CurrentSchemaVersion);
    return tablesUpgraded;
}

bool upgradeTables(const QSqlDatabase& db)
{
    const ShippedSchema shipped = ShippedSchema::load();
    if (!shipped.isValid())
        return false;
    const int fromVersion = tableExists(db, QStringLiteral("parameter")) ? recordedSchemaVersion(db) : 0;
    // Missing tables come first, whole, so that the listed steps find every table they change.
    QStringList created;
    bool allSucceeded = createMissingTables(db, shipped, &created);
    // The listed steps keep their column order and mend data a key needs before the key is added.
    for (const Step& step : steps())
        allSucceeded = runStep(db, step, shipped) && allSucceeded;
    // Then whatever the shipped schema has that the database still lacks, from the schema itself.
    for (const ShippedTable& table : shipped.tables())
        if (!created.contains(table.name) && tableExists(db, table.name))
            allSucceeded = completeTable(db, table.name, table) && allSucceeded;
    allSucceeded = convertToInnoDb(db, shipped) && allSucceeded;
    // A database from before the summary (or one whose rows were loaded without the program) gets every
    // order's summary from its rows.
    if (allSucceeded && fromVersion < SummaryVersion)
        allSucceeded = OrderSummary::refreshAll(db);
    if (allSucceeded && fromVersion < BlankStockTextVersion)
        allSucceeded = storeBlankStockAsText(db);
    if (allSucceeded && fromVersion < CutPiecesVersion)
        allSucceeded = describeCutPieces(db);
    return allSucceeded && recordSchemaVersion(db, CurrentSchemaVersion);
}

QList<KeyConflict> uniqueKeyConflicts(const QSqlDatabase& db, int perKey)
{
    QList<KeyConflict> out;
    const ShippedSchema shipped = ShippedSchema::load();
    for (const ShippedTable& table : shipped.tables()) {
        if (table.uniqueKeys.isEmpty() || !tableExists(db, table.name))
            continue;
        const QHash<QString, LiveKey> keys = liveKeys(db, table.name);
        const QHash<QString, LiveColumn> columns = liveColumns(db, table.name);
        for (const QString& key : table.keys) {
            if (!table.uniqueKeys.contains(key) || keys.contains(key))
                continue;
            const QStringList names = namesIn(table.keyColumns.value(key));
            QStringList quoted, present;
            for (const QString& column : names) {
                if (!columns.contains(column))
                    break;
                quoted << QStringLiteral("`%1`").arg(column);
                present << QStringLiteral("`%1` IS NOT NULL").arg(column);
            }
            if (quoted.size() != names.size() || names.isEmpty())
                continue;
            const QString id = columns.contains(QStringLiteral("id")) ? QStringLiteral("`id`") : quoted.first();
            QSqlQuery q(db);
            // Rows a key would refuse: equal in every column of the key, none of them empty (NULL).
            if (!run(q,
                    QStringLiteral("SELECT GROUP_CONCAT(%1 ORDER BY %1 SEPARATOR ','), %2 FROM `%3` WHERE %4 "
                                   "GROUP BY %2 HAVING COUNT(*) > 1 ORDER BY MIN(%1) LIMIT %5")
                        .arg(id, quoted.join(QStringLiteral(", ")), table.name, present.join(QStringLiteral(" AND ")),
                            QString::number(perKey))))
                continue;
            while (q.next()) {
                KeyConflict conflict { table.name, names, {}, {} };
                for (int i = 0; i < names.size(); ++i)
                    conflict.values << q.value(i + 1).toString();
                conflict.ids = q.value(0).toString().split(QLatin1Char(','));
                out << conflict;
            }
        }
    }
    return out;
}

bool upgradeDatabaseIfOld()
{
    if (databaseSchemaVersion() < CurrentSchemaVersion)
        return upgradeDatabaseSchema();
    return true;
}

namespace {
// The ids a pass goes through; a list the server did not give is told as the pass's failure, not taken for none.
QList<int> passIds(const RepairRun& run, const QString& statement, const QString& pass, QStringList* failed)
{
    if (stopped(run))
        return {};
    const QList<int> out = ids(run.db, statement);
    if (out.isEmpty() && RecordSql::lastStatementFailed() && !stopped(run))
        failed->append(pass + QStringLiteral("：") + RecordSql::failureText());
    return out;
}
}

QStringList repairProductData(const RepairRun& run)
{
    const QString label = QCoreApplication::translate("DbUpgrade", "正在修复产品数据...");
    QStringList failed;
    const QList<int> orders = passIds(run, QStringLiteral("SELECT id   FROM  `order`    WHERE 1 "), label, &failed);
    PassProgress progress(run.report, label);
    bool stop = false;
    for (int i = 0; i < orders.size() && !stop && !stopped(run); ++i) {
        QSqlQuery order(run.db);
        const bool found = firstRow(
            run.db, order, QStringLiteral("SELECT `code`, `customer` FROM `order` WHERE `id` = ?"), { orders.at(i) });
        const QString code = found ? order.value(0).toString() : QString();
        const QString customer = found ? order.value(1).toString() : QString();
        storePiece(
            run, orderPiece(code, orders.at(i)),
            [&] {
                for (int itemId : orderItemIds(run.db, orders.at(i))) {
                    // A line without door data gets an empty colour, not NULL.
                    QString color = QLatin1String("");
                    const int doorId
                        = childRow(run.db, QStringLiteral("door"), QStringLiteral("order_item_id"), itemId);
                    if (doorId < 0)
                        return false;
                    const int extId = childRow(run.db, QStringLiteral("door_ext"), QStringLiteral("door_id"), doorId);
                    if (extId < 0)
                        return false;
                    QSqlQuery ext(run.db);
                    if (firstRow(
                            run.db, ext, QStringLiteral("SELECT `color` FROM `door_ext` WHERE `id` = ?"), { extId })
                        && !ext.value(0).isNull())
                        color = ext.value(0).toString();
                    if (!RecordSql::exec(run.db,
                            QStringLiteral("UPDATE `order_item` SET `order_code` = ?, `customer` = ?, `color` = ? "
                                           "WHERE `id` = ?"),
                            { code, customer, color, itemId }))
                        return false;
                }
                return true;
            },
            &failed, &stop);
        progress.step(i, int(orders.size()));
    }
    return failed;
}

QStringList repairStepItems(const RepairRun& run)
{
    const QString label = QCoreApplication::translate("DbUpgrade", "正在修复加工登记表...");
    QStringList failed;
    const QList<int> orders = passIds(run, QStringLiteral("SELECT id   FROM  `order`    WHERE 1 "), label, &failed);
    PassProgress progress(run.report, label);
    bool stop = false;
    for (int i = 0; i < orders.size() && !stop && !stopped(run); ++i) {
        QSqlQuery order(run.db);
        const QString code
            = firstRow(run.db, order, QStringLiteral("SELECT `code` FROM `order` WHERE `id` = ?"), { orders.at(i) })
            ? order.value(0).toString()
            : QString();
        storePiece(
            run, orderPiece(code, orders.at(i)),
            [&] {
                for (int itemId : orderItemIds(run.db, orders.at(i))) {
                    QSqlQuery item(run.db);
                    if (!firstRow(run.db, item,
                            QStringLiteral("SELECT `customer`, `color` FROM `order_item` WHERE `id` = ?"), { itemId }))
                        continue;
                    if (!RecordSql::exec(run.db,
                            QStringLiteral(
                                "UPDATE `step_item` SET `customer` = ?, `color` = ? WHERE `order_item_id` = ?"),
                            { item.value(0).toString(), item.value(1).toString(), itemId }))
                        return false;
                }
                return true;
            },
            &failed, &stop);
        progress.step(i, int(orders.size()));
    }
    return failed;
}

QStringList optimizeLists(const OrphanRemoval& removal, const RepairProgress& report)
{
    QStringList failed;
    PassProgress progress(report, QCoreApplication::translate("DbUpgrade", "正在优化产品列表..."));
    if (removal.lines && !removal.lines())
        failed << QCoreApplication::translate("DbUpgrade", "没有订单的产品：") + RecordSql::failureText();
    progress.setLabel(QCoreApplication::translate("DbUpgrade", "正在优化材料列表"));
    progress.set(50);
    if (removal.rows && !removal.rows())
        failed << QCoreApplication::translate("DbUpgrade", "没有产品的下料单：") + RecordSql::failureText();
    progress.set(90);
    return failed;
}

QStringList repairInventoryData(const RepairRun& run)
{
    const QString label = QCoreApplication::translate("DbUpgrade", "正在修复仓库数据...");
    QStringList failed;
    const QList<int> items = passIds(run, QStringLiteral("SELECT `id` FROM `inventory`"), label, &failed);
    PassProgress progress(run.report, label);
    // Bar lengths and scrap limits are metres kept to the millimetre, whatever the length precision of
    // cutting lists: at no decimals a 6.5 m bar would become 7 m.
    auto rounded
        = [](const QVariant& v) { return v.isNull() ? v : QVariant(std::round(v.toDouble() * 1000.0) / 1000.0); };
    bool stop = false;
    for (int i = 0; i < items.size() && !stop && !stopped(run); ++i) {
        QSqlQuery item(run.db);
        if (firstRow(run.db, item,
                QStringLiteral(
                    "SELECT `length`, `trash`, `quantity`, `price_out`, `name` FROM `inventory` WHERE `id` = ?"),
                { items.at(i) })) {
            storePiece(
                run, QCoreApplication::translate("DbUpgrade", "材料 %1").arg(item.value(4).toString()),
                [&] {
                    // The stock item's money is always its quantity at the selling price.
                    return RecordSql::exec(run.db,
                        QStringLiteral("UPDATE `inventory` SET `length` = ?, `trash` = ?, `money` = ? WHERE `id` = ?"),
                        { rounded(item.value(0)), rounded(item.value(1)),
                            item.value(2).toDouble() * item.value(3).toDouble(), items.at(i) });
                },
                &failed, &stop);
        }
        progress.step(i, int(items.size()));
    }
    return failed;
}

QStringList migrateStepMeasures(const RepairRun& run)
{
    const QList<QPair<QString, QString>> renames {
        { QCoreApplication::translate("DbUpgrade", "计件"), QCoreApplication::translate("DbUpgrade", "按门扇数") },
        { QCoreApplication::translate("DbUpgrade", "计面积"), QCoreApplication::translate("DbUpgrade", "按门洞面积") },
        { QCoreApplication::translate("DbUpgrade", "计玻璃面积"),
            QCoreApplication::translate("DbUpgrade", "按单层玻璃面积") },
    };
    QStringList failed;
    bool stop = false;
    const QList<int> defined = passIds(run, QStringLiteral("SELECT `id` FROM `step_define`"),
        QCoreApplication::translate("DbUpgrade", "加工环节定义"), &failed);
    for (int id : defined) {
        if (stop || stopped(run))
            break;
        QSqlQuery q(run.db);
        if (!firstRow(run.db, q, QStringLiteral("SELECT `measure` FROM `step_define` WHERE `id` = ?"), { id }))
            continue;
        const QString old = q.value(0).toString();
        QString measure = old;
        for (const auto& rename : renames)
            if (measure == rename.first)
                measure = rename.second;
        if (measure == old)
            continue;
        storePiece(
            run, QCoreApplication::translate("DbUpgrade", "加工环节定义 %1").arg(id),
            [&] {
                return RecordSql::exec(
                    run.db, QStringLiteral("UPDATE `step_define` SET `measure` = ? WHERE `id` = ?"), { measure, id });
            },
            &failed, &stop);
    }
    return failed;
}
