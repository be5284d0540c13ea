/*
 * Builds databases in older shapes on a live server, runs the schema upgrade on them and compares
 * the result with a database that has today's schema. The helpers all work on the default
 * connection: one set runs statements and moves that connection between databases, the other turns
 * information_schema rows into strings or maps that can be compared. The tests run in declaration
 * order and share TestDb::database(), which is both a subject and the model of today's structure,
 * so each test returns the connection to it. One pair of tests also shares an upgraded database.
 * The last test leaves the structure alone and checks the data repair passes on rows it inserts
 * itself.
 */
#include "dbupgrade.h"
#include "globalparam.h"
#include "localsetting.h"
#include "shippedschema.h"
#include "testsupport.h"

#include <QRegularExpression>

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Runs on the default connection, so unqualified table names belong to whatever database the last
// USE chose. A failure is logged with the first 80 characters of the statement and returned as
// false; duplicateTemplateNamesKeepTheirTexts counts on that false for an insert that has to be
// refused.
bool exec(const QString& statement)
{
    QSqlQuery q;
    if (q.exec(statement))
        return true;
    qWarning("%s: %s", qPrintable(statement.left(80)), qPrintable(q.lastError().text()));
    return false;
}

// An invalid QVariant means the query failed or gave no row, while a NULL cell comes back valid
// but null. Both turn into 0, false or an empty string when converted, so a caller that has to
// tell a missing table from an empty one asks isValid().
QVariant scalar(const QString& statement)
{
    QSqlQuery q;
    if (!q.exec(statement) || !q.next())
        return QVariant();
    return q.value(0);
}

void use(const QString& database)
{
    // USE takes an identifier, which cannot be bound as a parameter, so the name is written into
    // the text. A failed QVERIFY marks the test as failed but returns only from this helper; the
    // calling test goes on.
    QVERIFY(exec(QStringLiteral("USE `%1`").arg(database)));
}

// Columns (in order, with their types), engines and indexes of every table of a database.
QStringList snapshot(const QString& database)
{
    // The ordinal position is part of each column line, so a column that moved changes the result
    // even if its definition did not. Rows of data are not covered; tests that care about them
    // query them separately. A NULL cell becomes an empty string.
    QStringList out;
    QSqlQuery q;
    q.prepare("SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT "
              "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME, ORDINAL_POSITION");
    // Here the database name is a value compared with TABLE_SCHEMA, so it can be bound, and any
    // database can be described without making it the current one.
    q.addBindValue(database);
    q.exec();
    while (q.next())
        out << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString(), q.value(5).toString() }
                   .join('|');
    q.prepare("SELECT TABLE_NAME, ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME");
    q.addBindValue(database);
    q.exec();
    while (q.next())
        out << q.value(0).toString() + "|engine|" + q.value(1).toString();
    q.prepare("SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME FROM information_schema.STATISTICS "
              "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX");
    q.addBindValue(database);
    q.exec();
    while (q.next())
        out << QStringList { q.value(0).toString(), "key", q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString() }
                   .join('|');
    return out;
}

// What a database's structure is, to compare with the shipped one: tables and engines, columns in order
// with type, nullability, default and extra, and every key with its uniqueness and columns.
QStringList structure(const QString& database)
{
    // Unlike snapshot(), this adds EXTRA and the uniqueness of keys. The three kinds of line
    // differ in their number of cells: seven for a column, three for an engine, six for a key.
    // everyShippedSchemaIsBroughtToToday uses the seven to pick out the column lines.
    QStringList out;
    QSqlQuery q;
    q.prepare("SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA "
              "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME, ORDINAL_POSITION");
    q.addBindValue(database);
    q.exec();
    while (q.next()) {
        // The cells keep the order of the SELECT: table, position, name, type, nullability,
        // default, extra. The comparison of shipped schemas reads the type at index 3 and the rest
        // by position, so a column added to this query has to be followed there.
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << q.value(i).toString();
        out << cells.join('|');
    }
    q.prepare("SELECT TABLE_NAME, ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME");
    q.addBindValue(database);
    q.exec();
    while (q.next())
        out << q.value(0).toString() + "|engine|" + q.value(1).toString();
    q.prepare("SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME FROM information_schema.STATISTICS "
              "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX");
    q.addBindValue(database);
    q.exec();
    while (q.next())
        out << QStringList { q.value(0).toString(), "key", q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString() }
                   .join('|');
    return out;
}

// table -> [column name, column type] in order
QMap<QString, QList<QPair<QString, QString>>> columns(const QString& database)
{
    // The list order under each table comes from ORDINAL_POSITION, so comparing two lists compares
    // column order too. A table that does not exist has no entry, and value() then gives an empty
    // list.
    QMap<QString, QList<QPair<QString, QString>>> out;
    QSqlQuery q;
    q.prepare("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
              "ORDER BY TABLE_NAME, ORDINAL_POSITION");
    q.addBindValue(database);
    q.exec();
    while (q.next())
        out[q.value(0).toString()] << qMakePair(q.value(1).toString(), q.value(2).toString());
    return out;
}

// A database as the program found it before the upgrade list existed: the base columns only,
// some tables missing, the old engine and character set, and two tables from an earlier run.
const char* const oldSchema[] = {
    "CREATE TABLE `parameter` (`id` int(11) NOT NULL AUTO_INCREMENT, `pname` varchar(128), `pvalue` text, "
    "PRIMARY KEY (`id`)) ENGINE=MyISAM DEFAULT CHARSET=utf8",
    "CREATE TABLE `user` (`id` int(11) NOT NULL AUTO_INCREMENT, `username` varchar(255), `password` varchar(255), "
    "`pri` int(11), `role` varchar(32), PRIMARY KEY (`id`)) ENGINE=MyISAM DEFAULT CHARSET=utf8",
    "CREATE TABLE `step_define` (`id` int(11) NOT NULL AUTO_INCREMENT, `step_name` varchar(32), `measure` varchar(32), "
    "`unit` varchar(20), `price` float, `default_worker` varchar(32), `due_day` int(11), PRIMARY KEY (`id`)) "
    "ENGINE=MyISAM DEFAULT CHARSET=utf8",
    "CREATE TABLE `door_ext` (`id` int(11) NOT NULL auto_increment, `door_id` int(11) default NULL, `drop_height` "
    "double default NULL, `open_way` varchar(64) default NULL, `pic_data` blob, PRIMARY KEY (`id`)) ENGINE=MyISAM "
    "AUTO_INCREMENT=12 DEFAULT CHARSET=utf8",
    "CREATE TABLE `order_item` (`id` int(11) NOT NULL AUTO_INCREMENT, `order_id` int(11), `name` varchar(64), `code` "
    "varchar(64), `spec` varchar(64), `description` text, `quantity` double, `unit` varchar(20), `price` double, "
    "`money` double, `cost` double, `back` int(11), `back_reason` text, PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `order_item_label` (`id` int(11) NOT NULL AUTO_INCREMENT, `order_id` varchar(64), `name` "
    "varchar(64), `code` varchar(64), `spec` varchar(64), `description` varchar(64), `quantity` varchar(64), `unit` "
    "varchar(64), `price` varchar(64), `money` varchar(64), `cost` varchar(64), `back` varchar(64), `back_reason` "
    "varchar(64), PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `customer` (`id` int(11) NOT NULL AUTO_INCREMENT, `name` varchar(64), `code` varchar(64), "
    "`telephone` varchar(64), `fax` varchar(20), `address` varchar(255), `salesman` varchar(64), `region` "
    "varchar(64), `category` varchar(64), `shop` varchar(64), `delivery` varchar(128), `linkman` varchar(64), "
    "`phone` varchar(64), `email` varchar(128), `qq` varchar(32), `website` varchar(255), `discount` double, `note` "
    "text, PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `step_item` (`id` int(11) NOT NULL AUTO_INCREMENT, `order_item_id` int(11), `name` varchar(32), "
    "`worker` varchar(32), `start_time` datetime, `end_time` datetime, `quantity` double, `unit` varchar(20), `price` "
    "double, `money` double, `measure` varchar(32), `order_code` varchar(64), `item_code` text, `note` text, "
    "`finish_flag` int(11), PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `step_item_label` (`id` int(11) NOT NULL AUTO_INCREMENT, `order_item_id` varchar(64), `name` "
    "varchar(64), `worker` varchar(64), `start_time` varchar(64), `end_time` varchar(64), `quantity` varchar(64), "
    "`unit` varchar(64), `price` varchar(64), `money` varchar(64), `measure` varchar(64), `order_code` varchar(64), "
    "`item_code` varchar(64), `note` varchar(64), `finish_flag` varchar(64), PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `inventory` (`id` int(11) NOT NULL AUTO_INCREMENT, `name` varchar(64), `spec` varchar(64), `color` "
    "varchar(64), `product` varchar(64), `use_rate` double, `quantity` double, `waring_quantity` double, `price_in` "
    "double, `price_out` double, `money` double, `unit` varchar(32), `note` text, `handler` varchar(255), "
    "`manufacturer` varchar(64), `code` varchar(64), `picture` mediumblob, `position_code` varchar(64), `warehouse` "
    "varchar(64), `category` varchar(64), `barcode` varchar(64), PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE IF NOT EXISTS `sale_item` (  `id` int(11) NOT NULL auto_increment,  `sale_id` int(11) default NULL, "
    " `name` varchar(32) default NULL,  `spec` varchar(32) default NULL,  `color` varchar(20) default NULL,  `length` "
    "varchar(20) default NULL,  `count` double default NULL,  `weight` double default NULL,  `price` double default "
    "NULL,  `unit` varchar(32) default NULL,  `money` double default NULL,  `note` text,  `discount` double default "
    "NULL,  PRIMARY KEY  (`id`)  ) DEFAULT CHARSET=utf8",
    "CREATE TABLE `stock_out` (`id` int(11) NOT NULL AUTO_INCREMENT, `code` varchar(64), `out_date` date, `money` "
    "double, `handler` varchar(255), `out_type` varchar(32), `note` text, `order_code` varchar(64), `product` "
    "varchar(64), PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `stock_out_item` (`id` int(11) NOT NULL AUTO_INCREMENT, `stock_out_id` int(11), `inventory_id` "
    "int(11), `name` varchar(64), `spec` varchar(64), `color` varchar(64), `quantity` double, `unit` varchar(32), "
    "`price` double, `money` double, PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `stock_in_item` (`id` int(11) NOT NULL AUTO_INCREMENT, `stock_in_id` int(11), `inventory_id` "
    "int(11), `name` varchar(64), `spec` varchar(64), `color` varchar(64), `quantity` double, `unit` varchar(32), "
    "`price` double, `money` double, PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `order` (`id` int(11) NOT NULL AUTO_INCREMENT, `code` varchar(64), `customer` varchar(64), "
    "`order_content` text, `money_sum` double, `money_get` double, `pay_status` double, `process_status` double, "
    "`order_date` date, `due_date` date, `priority` double, `note` text, `user` varchar(255), `print` varchar(64), "
    "`money_cut` double, PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8",
    "CREATE TABLE `door` (`id` int(11) NOT NULL AUTO_INCREMENT, `order_item_id` int(11), `width` int(11), `height` "
    "int(11), `count` int(11), PRIMARY KEY (`id`)) ENGINE=MyISAM DEFAULT CHARSET=utf8",
    "CREATE TABLE IF NOT EXISTS out_item_label (  `id` int(11) NOT NULL auto_increment,  `order_item_id` int(11) NOT "
    "NULL,  `name` varchar(32) default NULL,  `size` varchar(64) default NULL,  `area` double default NULL,  `count` "
    "int(20) default NULL,  `total` double default NULL,  `note` varchar(32) default NULL,  `color` varchar(32) "
    "default NULL,  `spec` varchar(20) default NULL,  `item_name` varchar(20) default NULL ,  `stock_flag` int(11) "
    "default NULL,  PRIMARY KEY  (`id`)  ) DEFAULT CHARSET=utf8",
};

// The tables the upgrade adds whole, and those whose added columns it brings in.
const QStringList createdTables { "pic_list", "make_log", "sale", "inventory_left", "report", "privilege", "role" };
// These are compared by column names and order alone, since a column that was already there may
// keep a type other than the shipped one. The tables in createdTables come wholly from the
// upgrade, so their types must match as well.
const QStringList alteredTables { "door_ext", "order_item", "order_item_label", "step_item", "step_item_label",
    "inventory", "sale_item", "stock_out", "stock_out_item", "stock_in_item", "order" };

} // namespace

// QtTest runs the slots in declared order on one connection. A test that changes the structure of
// the shared database must end with today's structure, because later tests read it as their model;
// documentDateKeysGetTheIds, for instance, spoils two keys and depends on the upgrade to put them
// right.
class TestUpgrade : public QObject {
    Q_OBJECT
private:
    // Set by olderSchemaIsBroughtToCurrent and read by secondRunChangesNothing, which needs that
    // database already upgraded. Run on its own, the second test finds this empty and fails at its
    // first check.
    QString oldDatabase;

    // Creates a database, fills it from oldSchema without the tables named in skip, and leaves the
    // connection on it, so the caller's statements go there. An empty name tells the caller that
    // the database or one of its tables could not be made.
    QString makeOldDatabase(const QString& suffix, const QStringList& skip = {})
    {
        const QString name = TestDb::createEmptyDatabase(suffix);
        if (name.isEmpty())
            return name;
        // The CREATE statements name no database, so the connection has to point at the new one
        // before the loop begins.
        exec(QStringLiteral("USE `%1`").arg(name));
        for (const char* statement : oldSchema) {
            const QString s = QString::fromUtf8(statement);
            bool skipped = false;
            // A statement is skipped when it holds the quoted name followed by a space and a
            // parenthesis. For step_item this finds "`step_item` (" but not "`step_item_label` (",
            // because the closing backtick ends the name. A table whose name is written without
            // backticks in oldSchema, as out_item_label is, cannot be skipped this way.
            for (const QString& t : skip)
                skipped = skipped || s.contains("`" + t + "` (");
            if (!skipped && !exec(s))
                return QString();
        }
        return name;
    }

private slots:
    void initTestCase()
    {
        // A failure in this slot makes QtTest skip the test functions, so none of them runs
        // without the shared database.
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // QtTest calls this after every test function and every data row, also when a check failed
    // halfway. Tests may therefore leave the connection on a database of their own without the
    // next one starting there.
    void cleanup() { use(TestDb::database()); }

    // The report templates' table belongs to a module above the upgrade, which runs its creator after the
    // steps whatever their outcome; user tables the upgrade makes itself.
    void upgradeRunsTheModulesTableCreators()
    {
        // Static, so the lambda below can count without a capture. It is set to zero separately
        // because the initialiser runs only once per process.
        static int calls = 0;
        calls = 0;
        // The creator answers false on purpose: the upgrade is still expected to return true, so
        // this answer must not count as a failed step.
        installReportTableCreator([] {
            ++calls;
            return false;
        });
        QVERIFY(exec("DROP TABLE `role`"));

        QVERIFY(upgradeDatabaseSchema());
        // Removed ahead of the checks below, since a failing check leaves the function at once and
        // later upgrades would go on calling this lambda.
        installReportTableCreator(nullptr);

        QCOMPARE(calls, 1);
        // Counting the rows of a missing table is an error and gives an invalid value, whereas an
        // empty table gives a valid 0. So this asks whether the upgrade made the dropped table
        // again, not whether it has rows.
        QVERIFY(scalar("SELECT COUNT(*) FROM `role`").isValid());
    }

    void currentSchemaNeedsNothing()
    {
        // The structure snapshot says nothing about rows, so one is stored here to show that the
        // upgrade does not empty or rebuild the table.
        QVERIFY(exec("INSERT INTO `out_item_label` (`order_item_id`, `name`) VALUES (7, '边框')"));
        const QStringList before = snapshot(TestDb::database());
        // Set to 0 so that the comparison at the end proves the upgrade writes the version to the
        // local settings too, and does not just find a value left by an earlier run.
        LocalSetting::setUpgradeDatabaseVersion(0);

        QVERIFY(upgradeDatabaseSchema());

        QCOMPARE(snapshot(TestDb::database()), before);
        QCOMPARE(scalar("SELECT `name` FROM `out_item_label` WHERE `order_item_id` = 7").toString(), QString("边框"));
        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
        QCOMPARE(LocalSetting::getUpgradeDatabaseVersion(), CurrentSchemaVersion);
    }

    // A database of the version before, whose stock documents' date keys did not hold the ids, gets the keys
    // that read a period's page of documents in date order through them at its next start.
    void documentDateKeysGetTheIds()
    {
        // Both keys are rebuilt under their present names but without the id column. An upgrade
        // that only asked whether a key of that name exists would leave them as they are.
        QVERIFY(exec("ALTER TABLE `stock_out` DROP KEY `idx_stock_out_date`, ADD KEY `idx_stock_out_date` "
                     "(`out_date`, `money`)"));
        QVERIFY(exec("ALTER TABLE `stock_in` DROP KEY `idx_stock_in_date`, ADD KEY `idx_stock_in_date` "
                     "(`in_date`, `money`)"));
        QVERIFY(
            exec("INSERT INTO `stock_out` (`code`, `out_date`, `money`) VALUES ('CK-upgrade', '2026-01-05', 12.5)"));
        // The start-up check leaves a database at the current version alone, so the recorded
        // number has to go back as well; changing the keys is not enough to make it act.
        QVERIFY(exec("UPDATE `parameter` SET `pvalue` = '16' WHERE `pname` = 'upgrade_database_v'"));
        QCOMPARE(databaseSchemaVersion(), 16);

        upgradeDatabaseIfOld();

        const auto keyColumns = [](const char* table, const char* key) {
            // GROUP_CONCAT joins the key's columns in key order, so a wrong order fails as surely
            // as a missing column. If the key is gone there are no rows, the result is NULL and
            // the comparison sees an empty string.
            return scalar(QString("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                  "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                  "'%1' AND INDEX_NAME = '%2'")
                              .arg(table, key))
                .toString();
        };
        QCOMPARE(keyColumns("stock_out", "idx_stock_out_date"), QString("out_date,id,money"));
        QCOMPARE(keyColumns("stock_in", "idx_stock_in_date"), QString("in_date,id,money"));
        QCOMPARE(scalar("SELECT `money` FROM `stock_out` WHERE `code` = 'CK-upgrade'").toDouble(), 12.5);
        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
        // This test works in the shared database, so it takes its row out again.
        QVERIFY(exec("DELETE FROM `stock_out` WHERE `code` = 'CK-upgrade'"));
    }

    void olderSchemaIsBroughtToCurrent()
    {
        oldDatabase = makeOldDatabase("old");
        QVERIFY(!oldDatabase.isEmpty());
        QVERIFY(exec("INSERT INTO `parameter` (`pname`, `pvalue`) VALUES ('money_precision', '3')"));
        QVERIFY(exec("INSERT INTO `order` (`id`, `code`, `customer`, `money_sum`) VALUES (5, 'A-5', '张三', 100)"));
        // The old table keeps the length as varchar(20). Further down both the column's new type
        // and the number 1200.5 are checked, so a change of type that lost the value would show.
        QVERIFY(exec("INSERT INTO `sale_item` (`name`, `length`) VALUES ('型材', '1200.5')"));
        QVERIFY(exec("INSERT INTO `door_ext` (`door_id`, `pic_data`) VALUES (3, 'abc')"));
        QVERIFY(exec("INSERT INTO `out_item_label` (`order_item_id`, `name`) VALUES (9, '边框')"));
        QVERIFY(exec("INSERT INTO `customer` (`name`, `fax`) VALUES ('李四', '0571-1234')"));
        QVERIFY(exec("INSERT INTO `door` (`order_item_id`, `width`, `count`) VALUES (201, 900, 2)"));
        // The settings claim the current version while the database has no version row and reads
        // as 0. If the start-up check trusted the settings it would do nothing, and the
        // comparisons below would fail.
        LocalSetting::setUpgradeDatabaseVersion(CurrentSchemaVersion);
        QCOMPARE(databaseSchemaVersion(), 0);

        // The database, not this user's settings, decides.
        upgradeDatabaseIfOld();

        // Both maps are read by database name, so it does not matter that the connection still
        // points at the upgraded database.
        const auto shipped = columns(TestDb::database());
        const auto upgraded = columns(oldDatabase);
        for (const QString& t : createdTables)
            QCOMPARE(upgraded.value(t), shipped.value(t));
        for (const QString& t : alteredTables) {
            QStringList have, want;
            for (const auto& c : upgraded.value(t))
                have << c.first;
            for (const auto& c : shipped.value(t))
                want << c.first;
            QVERIFY2(have == want, qPrintable(t + ": " + have.join(',')));
        }
        // Columns whose exact type must equal the shipped one. Some are new to the old tables,
        // such as door_ext.color; others were there before and are checked for their type after
        // the upgrade, such as door_ext.pic_data, sale_item.length and step_define.price.
        const QStringList added { "door_ext.suit_count", "door_ext.color", "door_ext.pic_data", "order_item.order_code",
            "order_item.customer", "order_item.color", "order_item.last_print_type", "step_item.size",
            "step_item.status", "inventory.trash", "inventory.weight_rate", "sale_item.length",
            "stock_out.order_item_id", "stock_out_item.note", "stock_out_item.inventory_type",
            "order.order_description", "customer.fax", "step_define.price" };
        for (const QString& tc : added) {
            // "door_ext.suit_count" splits into the table door_ext and the column suit_count.
            const QString t = tc.section('.', 0, 0), c = tc.section('.', 1);
            auto typeOf = [&](const QList<QPair<QString, QString>>& cols) {
                for (const auto& col : cols)
                    if (col.first == c)
                        return col.second;
                return QString();
            };
            QCOMPARE(typeOf(upgraded.value(t)), typeOf(shipped.value(t)));
        }
        // The old schema mixes tables that ask for MyISAM with tables that take the server's
        // default engine. None may be left on another engine than InnoDB, whether or not the
        // upgrade adds columns to it.
        QCOMPARE(scalar(QString("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                                "ENGINE <> 'InnoDB'")
                            .arg(oldDatabase))
                     .toInt(),
            0);
        // STATISTICS has one row for each column of a key, so a count of 1 means that the key
        // exists and covers a single column.
        QCOMPARE(scalar("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                        "TABLE_NAME = 'stock_out' AND INDEX_NAME = 'idx_stock_out_order'")
                     .toInt(),
            1);

        // Shared data survives.
        QCOMPARE(scalar("SELECT `customer` FROM `order` WHERE `id` = 5").toString(), QString("张三"));
        QCOMPARE(scalar("SELECT `length` FROM `sale_item`").toDouble(), 1200.5);
        QCOMPARE(scalar("SELECT `pic_data` FROM `door_ext` WHERE `door_id` = 3").toByteArray(), QByteArray("abc"));
        QCOMPARE(scalar("SELECT `name` FROM `out_item_label` WHERE `order_item_id` = 9").toString(), QString("边框"));
        QCOMPARE(scalar("SELECT `fax` FROM `customer`").toString(), QString("0571-1234"));
        // A table the upgrade adds nothing to moves to InnoDB as well, with its rows.
        QCOMPARE(scalar("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                        "TABLE_NAME = 'door'")
                     .toString(),
            QString("InnoDB"));
        // CONCAT gives NULL as soon as one part is NULL, so a single comparison shows that both
        // values came through.
        QCOMPARE(scalar("SELECT CONCAT(`width`, 'x', `count`) FROM `door` WHERE `order_item_id` = 201").toString(),
            QString("900x2"));
        QCOMPARE(scalar("SELECT `pvalue` FROM `parameter` WHERE `pname` = 'money_precision'").toString(), QString("3"));
        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
    }

    // Template names became one row per name: rows that shared a name (as the database compares) before keep
    // their texts under names of their own.
    void duplicateTemplateNamesKeepTheirTexts()
    {
        const QString name = TestDb::createEmptyDatabase("reports");
        QVERIFY(!name.isEmpty());
        use(name);
        // The name has a plain key here, so duplicates are allowed, and the collation ignores
        // case: 'std' and 'STD' count as the same name.
        QVERIFY(exec("CREATE TABLE `report` (`id` int(11) NOT NULL AUTO_INCREMENT, `report_name` varchar(65) DEFAULT "
                     "NULL, `tpl_content` mediumtext, `render_script` text, PRIMARY KEY (`id`), KEY `idx_report_name` "
                     "(`report_name`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci"));
        QVERIFY(exec("INSERT INTO `report` (`id`, `report_name`, `tpl_content`) VALUES (1, 'std', 'a'), (2, 'STD', "
                     "'b'), (3, 'std', 'c'), (4, 'label', 'd')"));
        // The test puts no table but report into this database, and the upgrade still has to
        // succeed. Of the three rows that share a name, row 1 keeps 'std', row 2 becomes 'STD_2'
        // and row 3 'std_3', each with its own spelling; 'label' has no double and stays.
        QVERIFY(upgradeDatabaseSchema());
        QCOMPARE(scalar("SELECT `report_name` FROM `report` WHERE `id` = 1").toString(), QString("std"));
        QCOMPARE(scalar("SELECT `report_name` FROM `report` WHERE `id` = 2").toString(), QString("STD_2"));
        QCOMPARE(scalar("SELECT `report_name` FROM `report` WHERE `id` = 3").toString(), QString("std_3"));
        QCOMPARE(
            scalar("SELECT GROUP_CONCAT(`tpl_content` ORDER BY `id`) FROM `report`").toString(), QString("a,b,c,d"));
        // 'Label' equals the stored 'label' when case is ignored, so the refusal shows that names
        // are now unique. The warning this leaves in the test log is expected.
        QVERIFY(!exec("INSERT INTO `report` (`report_name`) VALUES ('Label')"));
        // Dropping the current database would leave the connection with none selected, so it moves
        // back first.
        use(TestDb::database());
        QVERIFY(exec("DROP DATABASE `" + name + "`"));
    }

    void secondRunChangesNothing()
    {
        QVERIFY(!oldDatabase.isEmpty());
        use(oldDatabase);
        // Taken while the schema is complete, before a column is dropped below. The repair must
        // come back to exactly this, including the position of the restored column.
        const QStringList after = snapshot(oldDatabase);

        // A recorded version stops the start-up run, whatever this user's settings say.
        LocalSetting::setUpgradeDatabaseVersion(0);
        // The missing column serves as a marker: if the start-up check ran the upgrade despite the
        // recorded version, the column would be back and the next check would fail.
        QVERIFY(exec("ALTER TABLE `order` DROP `order_description`"));
        upgradeDatabaseIfOld();
        QVERIFY(!scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                        "TABLE_NAME = 'order' AND COLUMN_NAME = 'order_description'")
                     .toBool());

        // The repair runs the list regardless; twice gives the same schema.
        QVERIFY(upgradeDatabaseSchema());
        QCOMPARE(snapshot(oldDatabase), after);
        QVERIFY(upgradeDatabaseSchema());
        QCOMPARE(snapshot(oldDatabase), after);
        // Repeated runs must update the one version row and not add another.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `parameter` WHERE `pname` = 'upgrade_database_v'").toInt(), 1);
    }

    // Widening and keeping are tested together: order_code goes from varchar(20) to varchar(64)
    // and size from varchar(64) to text, while fax, widened by hand to varchar(80), stays as it
    // is.
    void earlierRunIsWidenedNeverCut()
    {
        const QString name = makeOldDatabase("earlier");
        QVERIFY(!name.isEmpty());
        // Columns as an earlier version of the list left them: narrower types than today's.
        QVERIFY(exec("ALTER TABLE `order_item` ADD `order_code` VARCHAR(20) NULL, ADD `customer` VARCHAR(20) NULL, "
                     "ADD `color` VARCHAR(20) NULL"));
        QVERIFY(exec("ALTER TABLE `step_item` ADD `customer` VARCHAR(64) NULL AFTER `order_code`, ADD `item_name` "
                     "VARCHAR(64) NULL AFTER `customer`, ADD `size` VARCHAR(64) NULL AFTER `item_code`"));
        QVERIFY(exec("ALTER TABLE `customer` MODIFY `fax` VARCHAR(80) NULL"));
        QVERIFY(exec("INSERT INTO `order_item` (`order_code`, `customer`) VALUES ('DD-0001', '张三')"));
        QVERIFY(exec("INSERT INTO `step_item` (`size`) VALUES ('1200*2100')"));
        // This fax text is 40 characters long. It would not fit the varchar(20) that the old
        // schema gives the column, so cutting the column back would lose part of it or fail.
        QVERIFY(exec(
            "INSERT INTO `customer` (`name`, `fax`) VALUES ('李四', '0571-12345678 转 8001 (白天), 0571-87654321')"));

        QVERIFY(upgradeDatabaseSchema());

        // Gives an empty string when the column does not exist, so a missing column fails the
        // comparison and does not pass unnoticed.
        auto typeOf = [](const QString& table, const QString& column) {
            QSqlQuery q;
            q.prepare("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                      "TABLE_NAME = ? AND COLUMN_NAME = ?");
            q.addBindValue(table);
            q.addBindValue(column);
            return q.exec() && q.next() ? q.value(0).toString() : QString();
        };
        QCOMPARE(typeOf("order_item", "order_code"), QString("varchar(64)"));
        QCOMPARE(typeOf("step_item", "size"), QString("text"));
        QCOMPARE(typeOf("customer", "fax"), QString("varchar(80)"));
        QCOMPARE(scalar("SELECT CONCAT(`order_code`, '/', `customer`) FROM `order_item`").toString(),
            QString("DD-0001/张三"));
        QCOMPARE(scalar("SELECT `size` FROM `step_item`").toString(), QString("1200*2100"));
        QCOMPARE(
            scalar("SELECT `fax` FROM `customer`").toString(), QString("0571-12345678 转 8001 (白天), 0571-87654321"));
    }

    void missingAnchorRecordsNoVersion()
    {
        const QString name = makeOldDatabase("noanchor", { "step_item" });
        QVERIFY(!name.isEmpty());
        // This table keeps order_code but lacks others, item_code among them, that the old table
        // has. Some steps for it can therefore succeed while another cannot, which is the mixed
        // outcome this test needs.
        QVERIFY(exec("CREATE TABLE `step_item` (`id` int(11) NOT NULL AUTO_INCREMENT, `order_item_id` int(11), "
                     "`order_code` varchar(64), `note` text, PRIMARY KEY (`id`))"));
        // Earlier tests leave the current version in the settings, so it is cleared to make the
        // later check for 0 mean that this run wrote nothing.
        LocalSetting::setUpgradeDatabaseVersion(0);

        // One failed step makes the whole run report false, and neither the database nor the
        // settings may then record a version. A recorded version would keep the start-up check
        // from trying again, as secondRunChangesNothing shows.
        QVERIFY(!upgradeDatabaseSchema());

        QCOMPARE(databaseSchemaVersion(), 0);
        QCOMPARE(LocalSetting::getUpgradeDatabaseVersion(), 0);
        // The other steps still ran.
        QVERIFY(scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                       "TABLE_NAME = 'step_item' AND COLUMN_NAME = 'customer'")
                    .toBool());
        QVERIFY(scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                       "TABLE_NAME = 'make_log'")
                    .toBool());
    }

    // A database made with any schema the program ever shipped is brought to today's: the same tables,
    // columns, keys and indexes as a database made with today's schema.
    void everyShippedSchemaIsBroughtToToday_data()
    {
        QTest::addColumn<QString>("script");
        const QList<QPair<QString, QString>> history = TestSupport::shippedSchemaHistory();
        if (history.isEmpty())
            QSKIP("the sources carry no history of the shipped schema");
        // The first part of each pair is the row's tag and also becomes part of the database name
        // in the test, so it has to be unique and usable there.
        for (const auto& shipped : history)
            QTest::newRow(qPrintable(shipped.first)) << shipped.second;
    }
    void everyShippedSchemaIsBroughtToToday()
    {
        QFETCH(QString, script);
        const QString name = TestDb::createEmptyDatabase(QString("h%1").arg(QTest::currentDataTag()));
        QVERIFY(!name.isEmpty());
        use(name);
        for (const QString& statement : ShippedSchema::splitStatements(script))
            QVERIFY2(exec(statement), qPrintable(statement.left(120)));
        QVERIFY(exec("INSERT INTO `parameter` (`pname`, `pvalue`) VALUES ('money_precision', '3')"));

        // The start-up check sees the older schema and upgrades.
        upgradeDatabaseIfOld();

        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
        const QStringList upgraded = structure(name);
        const QStringList fresh = structure(TestDb::database());
        // The two lists are the differences in each direction: what today's schema has and the
        // upgraded database lacks, and the reverse. A column whose type alone differs stands once
        // in each, which is why the loop below looks for pairs.
        QStringList missing, extra;
        for (const QString& line : fresh)
            if (!upgraded.contains(line))
                missing << line;
        for (const QString& line : upgraded)
            if (!fresh.contains(line))
                extra << line;
        // A text column is never narrowed (a value typed into it may not fit): one the shipped schema later
        // made narrower stays as wide as it was.
        static const QRegularExpression varchar("^varchar\\((\\d+)\\)$");
        // The loops walk over copies because matched lines are taken out of missing and extra on
        // the way.
        for (const QString& line : QStringList(missing)) {
            const QStringList want = line.split('|');
            for (const QString& other : QStringList(extra)) {
                const QStringList have = other.split('|');
                // Only two column lines for the same table, position and name, with equal
                // nullability, default and extra, can form a pair; the type at index 3 is the one
                // cell left to differ. Engine and key lines do not have seven cells and are never
                // excused.
                if (want.size() != 7 || have.size() != 7 || want.mid(0, 3) != have.mid(0, 3)
                    || want.mid(4) != have.mid(4))
                    continue;
                const auto w = varchar.match(want.at(3)), h = varchar.match(have.at(3));
                // With varchar(20) wanted and varchar(64) found the pair is dropped, since 64 >
                // 20. The other way round it stays and fails the test, as does a pair in which one
                // side is not a varchar.
                if (w.hasMatch() && h.hasMatch() && h.captured(1).toInt() > w.captured(1).toInt()) {
                    missing.removeOne(line);
                    extra.removeOne(other);
                }
            }
        }
        QVERIFY2(missing.isEmpty() && extra.isEmpty(),
            qPrintable("missing:\n" + missing.join('\n') + "\nextra:\n" + extra.join('\n')));
        QCOMPARE(scalar("SELECT `pvalue` FROM `parameter` WHERE `pname` = 'money_precision'").toString(), QString("3"));
        QVERIFY(exec("DROP DATABASE `" + name + "`"));
    }

    // Today's tables have today's column order whatever order an older database holds them in (the lists read
    // columns by position); a column moved keeps the definition it has, a wider type included.
    void columnsComeInTodaysOrder_data()
    {
        // Each row gives a statement that moves one column out of place, and then the table,
        // column and type that must be found after the upgrade, joined by bars.
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("kept");
        QTest::newRow("name before the id")
            << "ALTER TABLE `customer_category` MODIFY `name` varchar(64) DEFAULT NULL FIRST"
            << "customer_category|name|varchar(64)";
        QTest::newRow("a later column earlier") << "ALTER TABLE `inventory_left` MODIFY `length_made` double DEFAULT "
                                                   "NULL AFTER `trash`"
                                                << "inventory_left|length_made|double";
        QTest::newRow("the last column first, wider") << "ALTER TABLE `customer` MODIFY `note` mediumtext DEFAULT NULL "
                                                         "FIRST"
                                                      << "customer|note|mediumtext";
    }
    void columnsComeInTodaysOrder()
    {
        QFETCH(QString, move);
        QFETCH(QString, kept);
        // Counts across the data rows, so each one builds in a database of its own, with the
        // suffixes moved1, moved2 and so on.
        static int made = 0;
        const QString name = TestDb::createEmptyDatabase(QString("moved%1").arg(++made));
        QVERIFY(!name.isEmpty());
        use(name);
        const ShippedSchema shipped = ShippedSchema::load();
        for (const QString& statement : shipped.statements())
            QVERIFY2(exec(statement), qPrintable(statement.left(120)));
        QVERIFY(exec(move));
        // The script creates today's schema, and the start-up check would pass over a database at
        // the current version. The lower number makes it look at the column order.
        QVERIFY(exec("UPDATE `parameter` SET `pvalue` = '21' WHERE `pname` = 'upgrade_database_v'"));

        QVERIFY(upgradeDatabaseIfOld());

        // Types are left out on purpose: the moved note column is a mediumtext and has to stay
        // one, so a comparison with types could fail where the order is right. The type is checked
        // on its own through kept.
        const auto names = [](const QString& database) {
            QMap<QString, QStringList> out;
            const auto all = columns(database);
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                for (const auto& column : it.value())
                    out[it.key()] << column.first;
            return out;
        };
        QCOMPARE(names(name), names(TestDb::database()));
        const QStringList table = kept.split('|');
        QCOMPARE(scalar(QString("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                "AND TABLE_NAME = '%1' AND COLUMN_NAME = '%2'")
                            .arg(table.at(0), table.at(1)))
                     .toString(),
            table.at(2));
        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
    }

    void repairPasses()
    {
        QVERIFY(exec("INSERT INTO `order` (`id`, `code`, `customer`) VALUES (101, 'Q-101', '王五')"));
        QVERIFY(exec("INSERT INTO `order_item` (`id`, `order_id`, `name`) VALUES (201, 101, '平开门'), "
                     "(202, 101, '推拉门'), (203, 999, '孤儿')"));
        QVERIFY(exec("INSERT INTO `door` (`id`, `order_item_id`) VALUES (301, 201)"));
        QVERIFY(exec("INSERT INTO `door_ext` (`door_id`, `color`) VALUES (301, '白色')"));
        QVERIFY(exec("INSERT INTO `step_item` (`order_item_id`, `name`) VALUES (201, '下料'), (202, '组装')"));
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `name`) VALUES (201, '边框'), (203, '孤儿料')"));
        QVERIFY(exec("INSERT INTO `inventory` (`id`, `name`, `length`, `trash`, `quantity`, `price_out`) "
                     "VALUES (401, '型材', 5.98765, 0.1234, 3, 2.5), (402, '玻璃', NULL, NULL, 2, 4)"));
        // The ids start at 501 so that the check can leave out any other rows in the table by
        // asking for ids from 501 on.
        QVERIFY(exec("INSERT INTO `step_define` (`id`, `step_name`, `measure`) VALUES (501, 'a', '计件'), "
                     "(502, 'b', '计面积'), (503, 'c', '计玻璃面积'), (504, 'd', '按门扇数'), (505, 'e', '其他')"));
        // Two decimals would turn 5.98765 into 5.99. The test expects 5.988, so it can tell
        // whether the inventory pass wrongly follows this setting.
        g_length_precision = 2;

        QStringList reports;
        // Collects each progress call as the label, a space and the percentage, so the checks at
        // the end can look for an exact label together with its number.
        const RepairProgress report = [&reports](const QString& label, int percent) {
            reports << QStringLiteral("%1 %2").arg(label).arg(percent);
        };
        repairProductData({ QSqlDatabase::database(), report, {} });
        QCOMPARE(scalar("SELECT CONCAT(`order_code`, '/', `customer`, '/', `color`) FROM `order_item` WHERE `id` = 201")
                     .toString(),
            QString("Q-101/王五/白色"));
        // CONCAT would give NULL if any part were NULL, so the trailing slash shows that a line
        // without a door colour gets an empty colour, not a NULL one.
        QCOMPARE(scalar("SELECT CONCAT(`order_code`, '/', `customer`, '/', `color`) FROM `order_item` WHERE `id` = 202")
                     .toString(),
            QString("Q-101/王五/"));
        // Saving a line without door data gives it empty door rows, as the line's record does.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `door` d JOIN `door_ext` e ON e.`door_id` = d.`id` "
                        "WHERE d.`order_item_id` = 202")
                     .toInt(),
            1);
        // No order 999 is there to take a code from, so the column is left NULL and not filled
        // with an empty text.
        QVERIFY(scalar("SELECT `order_code` FROM `order_item` WHERE `id` = 203").isNull());

        repairStepItems({ QSqlDatabase::database(), report, {} });
        QCOMPARE(
            scalar("SELECT CONCAT(`customer`, '/', `color`) FROM `step_item` WHERE `order_item_id` = 201").toString(),
            QString("王五/白色"));
        QCOMPARE(
            scalar("SELECT CONCAT(`customer`, '/', `color`) FROM `step_item` WHERE `order_item_id` = 202").toString(),
            QString("王五/"));

        // The lines of no order, then the rows of no line, go through order entry's removal roads (their
        // stock and steps with them, tested there).
        QStringList removals;
        // Each lambda notes its name and then answers true through the comma operator, so the list
        // shows that both were called once and in which order.
        optimizeLists(
            { [&removals] { return (removals << "lines", true); }, [&removals] { return (removals << "rows", true); } },
            report);
        QCOMPARE(removals, QStringList({ "lines", "rows" }));

        // Row 401 is rounded to three decimals, 5.98765 to 5.988 and 0.1234 to 0.123, and its
        // money is quantity times price_out, 3 x 2.5 = 7.5. Row 402 has no length, which must stay
        // NULL and not become 0, and still gets its money, 2 x 4 = 8.
        repairInventoryData({ QSqlDatabase::database(), report, {} });
        // Bar lengths and scrap limits to the millimetre, whatever the length precision.
        QCOMPARE(scalar("SELECT `length` FROM `inventory` WHERE `id` = 401").toDouble(), 5.988);
        QCOMPARE(scalar("SELECT `trash` FROM `inventory` WHERE `id` = 401").toDouble(), 0.123);
        QCOMPARE(scalar("SELECT `money` FROM `inventory` WHERE `id` = 401").toDouble(), 7.5);
        QVERIFY(scalar("SELECT `length` FROM `inventory` WHERE `id` = 402").isNull());
        QCOMPARE(scalar("SELECT `money` FROM `inventory` WHERE `id` = 402").toDouble(), 8.0);

        // The old measure names are replaced: 计件 by 按门扇数, 计面积 by 按门洞面积 and 计玻璃面积 by 按单层玻璃面积. Row
        // 504 already has a new name and row 505 an unknown one, and both stay as they are.
        migrateStepMeasures({ QSqlDatabase::database(), report, {} });
        QCOMPARE(scalar("SELECT GROUP_CONCAT(`measure` ORDER BY `id`) FROM `step_define` WHERE `id` >= 501").toString(),
            QString("按门扇数,按门洞面积,按单层玻璃面积,按门扇数,其他"));
        // The passes open no window; they report how far they are.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        // contains() on a string list compares whole entries, so the label, its dots and the
        // percentage must match exactly.
        QVERIFY2(reports.contains("正在修复产品数据... 0"), qPrintable(reports.join(", ")));
        QVERIFY2(reports.contains("正在优化材料列表 90"), qPrintable(reports.join(", ")));
    }
};

// QTEST_MAIN, not the guiless variant, gives the test a widget application, which the check for
// open windows needs to mean anything. The moc file has to be included after the class because the
// Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
