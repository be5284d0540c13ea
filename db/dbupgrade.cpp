#include "dbupgrade.h"

#include "globalparam.h"
#include "localsetting.h"
#include "shippedschema.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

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
    };
    return list;
}

// A table as the shipped schema script defines it.
struct ShippedTable {
    QString create;
    QHash<QString, QString> columns; // name -> definition
    QHash<QString, QString> keys; // name -> column list
    QSet<QString> uniqueKeys;
};

bool run(QSqlQuery& query, const QString& statement)
{
    if (query.exec(statement))
        return true;
    qWarning("schema upgrade: \"%s\" failed: \"%s\"", qPrintable(statement.simplified()),
        qPrintable(query.lastError().text()));
    return false;
}

bool tableExists(const QString& table)
{
    QSqlQuery q;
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

ColumnInfo columnInfo(const QString& table, const QString& column)
{
    ColumnInfo info;
    QSqlQuery q;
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

bool indexExists(const QString& table, const QString& name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = ? AND INDEX_NAME = ?"));
    q.addBindValue(table);
    q.addBindValue(name);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

QString tableEngine(const QString& table)
{
    QSqlQuery q;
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

QHash<QString, ShippedTable> shippedTables()
{
    QHash<QString, ShippedTable> out;
    QFile file(ShippedSchema::scriptPath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("schema upgrade: cannot read %s", qPrintable(file.fileName()));
        return out;
    }
    static const QRegularExpression create(
        QStringLiteral("^CREATE\\s+TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+`([^`]+)`\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression columnLine(QStringLiteral("^`([^`]+)`\\s+(.*?),?$"));
    static const QRegularExpression keyLine(
        QStringLiteral("^(?:UNIQUE\\s+)?KEY\\s+`([^`]+)`\\s*(\\(.*\\)),?$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : ShippedSchema::splitStatements(QString::fromUtf8(file.readAll()))) {
        const QRegularExpressionMatch m = create.match(statement);
        if (!m.hasMatch())
            continue;
        ShippedTable t;
        t.create = statement;
        for (const QString& raw : statement.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            const QRegularExpressionMatch c = columnLine.match(line);
            if (c.hasMatch()) {
                t.columns.insert(c.captured(1), c.captured(2));
                continue;
            }
            const QRegularExpressionMatch k = keyLine.match(line);
            if (k.hasMatch()) {
                t.keys.insert(k.captured(1), k.captured(2));
                if (line.startsWith(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
                    t.uniqueKeys.insert(k.captured(1));
            }
        }
        out.insert(m.captured(1), t);
    }
    return out;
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

bool runStep(const Step& step, const QHash<QString, ShippedTable>& shipped)
{
    const QString table = QString::fromLatin1(step.table);
    const QString name = QString::fromLatin1(step.name);
    if (!shipped.contains(table)) {
        qWarning("schema upgrade: the shipped schema does not define table %s", qPrintable(table));
        return false;
    }
    const ShippedTable& definition = shipped[table];
    QSqlQuery query;
    if (step.kind == Step::Table)
        return tableExists(table) || run(query, definition.create);
    if (!tableExists(table)) {
        qWarning("schema upgrade: table %s is missing, cannot add %s", qPrintable(table), qPrintable(name));
        return false;
    }
    if (step.kind == Step::Index) {
        if (indexExists(table, name) || !definition.keys.contains(name))
            return true;
        const bool unique = definition.uniqueKeys.contains(name);
        if (unique && table == QLatin1String("print") && !mergePrintCounters(query))
            return false;
        return run(query,
            QStringLiteral("ALTER TABLE `%1` ADD %2KEY `%3` %4")
                .arg(table, unique ? QStringLiteral("UNIQUE ") : QString(), name, definition.keys[name]));
    }
    if (!definition.columns.contains(name)) {
        qWarning("schema upgrade: the shipped schema has no column %s.%s", qPrintable(table), qPrintable(name));
        return false;
    }
    const QString columnDefinition = definition.columns[name];
    const ColumnInfo info = columnInfo(table, name);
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

// Every table of the shipped schema that the database holds, not only those the steps touch: transactions
// span tables of all subsystems, and a table left on an engine without them would silently opt out.
bool convertToInnoDb(const QHash<QString, ShippedTable>& shipped)
{
    QStringList tables = shipped.keys();
    for (const Step& step : steps())
        if (!tables.contains(QLatin1String(step.table)))
            tables << QString::fromLatin1(step.table);
    tables.sort();
    bool ok = true;
    for (const QString& table : std::as_const(tables)) {
        const QString engine = tableEngine(table);
        if (engine.isEmpty() || engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0)
            continue;
        QSqlQuery query;
        ok = run(query, QStringLiteral("ALTER TABLE `%1` ENGINE=InnoDB").arg(table)) && ok;
    }
    return ok;
}

bool recordSchemaVersion(int version)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM `parameter` WHERE `pname` = ?"));
    q.addBindValue(schemaVersionKey());
    if (!q.exec() || !q.next())
        return false;
    QSqlQuery write;
    if (q.value(0).toInt() > 0)
        write.prepare(QStringLiteral("UPDATE `parameter` SET `pvalue` = ? WHERE `pname` = ?"));
    else
        write.prepare(QStringLiteral("INSERT INTO `parameter` (`pvalue`, `pname`) VALUES (?, ?)"));
    write.addBindValue(QString::number(version));
    write.addBindValue(schemaVersionKey());
    if (!write.exec()) {
        qWarning("schema upgrade: cannot record the schema version: %s", qPrintable(write.lastError().text()));
        return false;
    }
    return true;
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

QList<int> ids(const QString& statement)
{
    QList<int> out;
    QSqlQuery q;
    if (!q.exec(statement))
        return out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

QList<int> idsOf(const QString& statement, int key)
{
    QList<int> out;
    QSqlQuery q;
    q.prepare(statement);
    q.addBindValue(key);
    if (!q.exec())
        return out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

QList<int> orderIds()
{
    return ids(QStringLiteral("SELECT id   FROM  `order`    WHERE 1 "));
}

QList<int> orderItemIds(int orderId)
{
    return idsOf(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ?"), orderId);
}

// The id of a line's first row in a child table, inserting an empty one when there is none (as saving the
// line's record does).
int childRow(const QString& table, const QString& keyColumn, int key)
{
    const QList<int> rows = idsOf(QStringLiteral("SELECT `id` FROM `%1` WHERE `%2` = ?").arg(table, keyColumn), key);
    if (!rows.isEmpty())
        return rows.first();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO `%1` (`%2`) VALUES (?)").arg(table, keyColumn));
    insert.addBindValue(key);
    if (!insert.exec()) {
        qWarning("repair: cannot add a row to %s: %s", qPrintable(table), qPrintable(insert.lastError().text()));
        return -1;
    }
    return insert.lastInsertId().toInt();
}

} // namespace

QString schemaVersionKey()
{
    return QStringLiteral("upgrade_database_v");
}

int databaseSchemaVersion()
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `pvalue` FROM `parameter` WHERE `pname` = ? ORDER BY `id` LIMIT 1"));
    q.addBindValue(schemaVersionKey());
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool upgradeDatabaseSchema()
{
    const QHash<QString, ShippedTable> shipped = shippedTables();
    bool allSucceeded = true;
    for (const Step& step : steps())
        allSucceeded = runStep(step, shipped) && allSucceeded;
    allSucceeded = convertToInnoDb(shipped) && allSucceeded;
    if (allSucceeded && recordSchemaVersion(CurrentSchemaVersion)) {
        LocalSetting::setUpgradeDatabaseVersion(CurrentSchemaVersion);
        return true;
    }
    return false;
}

void upgradeDatabaseIfOld()
{
    if (databaseSchemaVersion() < CurrentSchemaVersion)
        upgradeDatabaseSchema();
}

void repairProductData(const RepairProgress& report)
{
    const QList<int> orders = orderIds();
    PassProgress progress(report, QCoreApplication::translate("DbUpgrade", "正在修复产品数据..."));
    for (int i = 0; i < orders.size(); ++i) {
        QSqlQuery order;
        order.prepare(QStringLiteral("SELECT `code`, `customer` FROM `order` WHERE `id` = ?"));
        order.addBindValue(orders.at(i));
        const bool found = order.exec() && order.next();
        const QString code = found ? order.value(0).toString() : QString();
        const QString customer = found ? order.value(1).toString() : QString();
        for (int itemId : orderItemIds(orders.at(i))) {
            // A line without door data gets an empty colour, not NULL.
            QString color = QLatin1String("");
            const int doorId = childRow(QStringLiteral("door"), QStringLiteral("order_item_id"), itemId);
            if (doorId >= 0) {
                const int extId = childRow(QStringLiteral("door_ext"), QStringLiteral("door_id"), doorId);
                QSqlQuery ext;
                ext.prepare(QStringLiteral("SELECT `color` FROM `door_ext` WHERE `id` = ?"));
                ext.addBindValue(extId);
                if (ext.exec() && ext.next() && !ext.value(0).isNull())
                    color = ext.value(0).toString();
            }
            QSqlQuery update;
            update.prepare(
                QStringLiteral("UPDATE `order_item` SET `order_code` = ?, `customer` = ?, `color` = ? WHERE `id` = ?"));
            update.addBindValue(code);
            update.addBindValue(customer);
            update.addBindValue(color);
            update.addBindValue(itemId);
            if (!update.exec())
                qWarning("repair: order item %d: %s", itemId, qPrintable(update.lastError().text()));
        }
        progress.step(i, int(orders.size()));
    }
}

void repairStepItems(const RepairProgress& report)
{
    const QList<int> orders = orderIds();
    PassProgress progress(report, QCoreApplication::translate("DbUpgrade", "正在修复加工登记表..."));
    for (int i = 0; i < orders.size(); ++i) {
        for (int itemId : orderItemIds(orders.at(i))) {
            QSqlQuery item;
            item.prepare(QStringLiteral("SELECT `customer`, `color` FROM `order_item` WHERE `id` = ?"));
            item.addBindValue(itemId);
            if (!item.exec() || !item.next())
                continue;
            QSqlQuery update;
            update.prepare(
                QStringLiteral("UPDATE `step_item` SET `customer` = ?, `color` = ? WHERE `order_item_id` = ?"));
            update.addBindValue(item.value(0).toString());
            update.addBindValue(item.value(1).toString());
            update.addBindValue(itemId);
            if (!update.exec())
                qWarning("repair: steps of order item %d: %s", itemId, qPrintable(update.lastError().text()));
        }
        progress.step(i, int(orders.size()));
    }
}

void optimizeLists(const RepairProgress& report)
{
    PassProgress progress(report, QCoreApplication::translate("DbUpgrade", "正在优化产品列表..."));
    QSqlQuery query;
    run(query,
        QStringLiteral("DELETE FROM `order_item` WHERE NOT EXISTS "
                       "(SELECT 1 FROM `order` WHERE `order`.`id` = `order_item`.`order_id`)"));
    progress.setLabel(QCoreApplication::translate("DbUpgrade", "正在优化材料列表"));
    progress.set(50);
    run(query,
        QStringLiteral("DELETE FROM `out_item` WHERE NOT EXISTS "
                       "(SELECT 1 FROM `order_item` WHERE `order_item`.`id` = `out_item`.`order_item_id`)"));
    progress.set(90);
}

void repairInventoryData(const RepairProgress& report)
{
    const QList<int> items = ids(QStringLiteral("SELECT `id` FROM `inventory`"));
    PassProgress progress(report, QCoreApplication::translate("DbUpgrade", "正在修复仓库数据..."));
    // Bar lengths and scrap limits are metres kept to the millimetre, whatever the length precision of
    // cutting lists: at no decimals a 6.5 m bar would become 7 m.
    auto rounded
        = [](const QVariant& v) { return v.isNull() ? v : QVariant(std::round(v.toDouble() * 1000.0) / 1000.0); };
    for (int i = 0; i < items.size(); ++i) {
        QSqlQuery item;
        item.prepare(
            QStringLiteral("SELECT `length`, `trash`, `quantity`, `price_out` FROM `inventory` WHERE `id` = ?"));
        item.addBindValue(items.at(i));
        if (item.exec() && item.next()) {
            QSqlQuery update;
            update.prepare(
                QStringLiteral("UPDATE `inventory` SET `length` = ?, `trash` = ?, `money` = ? WHERE `id` = ?"));
            update.addBindValue(rounded(item.value(0)));
            update.addBindValue(rounded(item.value(1)));
            // The stock item's money is always its quantity at the selling price.
            update.addBindValue(item.value(2).toDouble() * item.value(3).toDouble());
            update.addBindValue(items.at(i));
            if (!update.exec())
                qWarning("repair: stock item %d: %s", items.at(i), qPrintable(update.lastError().text()));
        }
        progress.step(i, int(items.size()));
    }
}

void migrateStepMeasures(const RepairProgress&)
{
    const QList<QPair<QString, QString>> renames {
        { QCoreApplication::translate("DbUpgrade", "计件"), QCoreApplication::translate("DbUpgrade", "按门扇数") },
        { QCoreApplication::translate("DbUpgrade", "计面积"), QCoreApplication::translate("DbUpgrade", "按门洞面积") },
        { QCoreApplication::translate("DbUpgrade", "计玻璃面积"),
            QCoreApplication::translate("DbUpgrade", "按单层玻璃面积") },
    };
    for (int id : ids(QStringLiteral("SELECT `id` FROM `step_define`"))) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT `measure` FROM `step_define` WHERE `id` = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            continue;
        const QString old = q.value(0).toString();
        QString measure = old;
        for (const auto& rename : renames)
            if (measure == rename.first)
                measure = rename.second;
        if (measure == old)
            continue;
        QSqlQuery update;
        update.prepare(QStringLiteral("UPDATE `step_define` SET `measure` = ? WHERE `id` = ?"));
        update.addBindValue(measure);
        update.addBindValue(id);
        if (!update.exec())
            qWarning("repair: step definition %d: %s", id, qPrintable(update.lastError().text()));
    }
}
