/*
 * Checks the structure and seeded rows of a freshly set up database by asking the server itself,
 * mostly through information_schema. The database is brought up once before the tests and torn
 * down once after them, and the tests share it over Qt's default SQL connection. Table and column
 * names are read into string lists, which the layout tests compare with literal lists or with each
 * other. The tests over the whole schema collect the offenders first and assert at the end, so one
 * failure names them all. The two tests that write rows delete them again as their last step.
 */
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The shipped database as a new installation gets it. Lists, prints and pickers read several
// tables by column position, so their column order is checked here against the layout they expect.
class TestSchema : public QObject {
    Q_OBJECT

private:
    // Gives the names of the real tables in the test database, sorted; the BASE TABLE condition
    // leaves views out. A failed query only logs a warning and yields an empty list, because
    // QVERIFY returns without a value and so cannot be used in a function that returns one.
    // Callers therefore have to treat an empty list as a failure.
    static QStringList tables()
    {
        QStringList out;
        // A query built without a connection uses the default one, so this works only after
        // initTestCase has opened the database.
        QSqlQuery q;
        q.prepare("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                  "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME");
        q.addBindValue(TestDb::database());
        if (!q.exec())
            qWarning() << "table list failed:" << q.lastError().text();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Gives a table's column names in their defined order. ORDINAL_POSITION matters here: without
    // the ORDER BY the server may return the rows in any order, and the position checks would mean
    // nothing. An unknown table is no error but gives an empty list, which then differs from any
    // expected layout.
    static QStringList columns(const QString& table)
    {
        QStringList out;
        QSqlQuery q;
        q.prepare("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                  "ORDER BY ORDINAL_POSITION");
        q.addBindValue(TestDb::database());
        q.addBindValue(table);
        if (!q.exec())
            qWarning() << "column list failed:" << q.lastError().text();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions, so they may take an open
        // database for granted.
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void columnOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        // One string serves both `order` and `order_delete`, so the two tables must keep identical
        // layouts: a column added to just one of them fails that table's row.
        const QString order = "id,code,customer,order_content,money_sum,money_get,pay_status,process_status,"
                              "order_description,order_date,due_date,priority,note,user,print,money_cut";
        QTest::newRow("order") << "order" << order;
        QTest::newRow("order_delete") << "order_delete" << order;
        QTest::newRow("order_item") << "order_item"
                                    << "id,order_id,name,code,spec,description,quantity,unit,price,money,cost,back,"
                                       "back_reason,order_code,customer,color,last_print_type,print_count";
        QTest::newRow("out_item") << "out_item"
                                  << "id,order_item_id,name,size,area,count,total,note,color,spec,item_name,"
                                     "stock_flag";
        QTest::newRow("step_item") << "step_item"
                                   << "id,order_item_id,name,worker,start_time,end_time,quantity,unit,price,money,"
                                      "measure,order_code,customer,item_name,item_code,size,color,note,status,"
                                      "finish_flag";
        QTest::newRow("stock_out_item") << "stock_out_item"
                                        << "id,stock_out_id,inventory_id,name,spec,color,length,quantity,unit,price,"
                                           "money,note,out_item_id,inventory_type,cut_for,cut_length,cut_count,cut_total";
        QTest::newRow("inventory_check") << "inventory_check"
                                         << "id,inventory_id,check_code,item_name,item_spec,item_color,last_date,"
                                            "this_date,last_quantity,stock_in,stock_out,virtual_quantity,"
                                            "actual_quantity,difference,use_rate,difference_reason,note,handler,"
                                            "last_in_item_id,last_out_item_id";
        QTest::newRow("customer") << "customer"
                                  << "id,name,code,telephone,fax,address,salesman,region,category,shop,delivery,"
                                     "linkman,phone,email,qq,website,discount,note";
        QTest::newRow("bank_card") << "bank_card"
                                   << "id,bank_name,card_num,card_user,manufacturer";
        QTest::newRow("delivery_company") << "delivery_company"
                                          << "id,name,telephone,fax,person,address,note";
        QTest::newRow("ext_cost") << "ext_cost"
                                  << "id,order_id,name,price,quantity,unit,money,reason";
    }
    void columnOrder()
    {
        QFETCH(QString, table);
        QFETCH(QString, expected);
        // The whole list is compared, not just its beginning. Swapping two columns fails, and so
        // does a new column at the very end, so a schema change has to be made in the expected
        // string too. A missing table shows up as an empty string.
        QCOMPARE(columns(table).join(','), expected);
    }

    void everyTableIsInnoDbWithUtf8mb4()
    {
        QSqlQuery q;
        q.prepare("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES "
                  "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'");
        q.addBindValue(TestDb::database());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList wrong;
        int count = 0;
        while (q.next()) {
            ++count;
            const QString engine = q.value(1).toString();
            const QString collation = q.value(2).toString();
            // Any collation of the character set passes, since only the prefix is tested. A NULL
            // engine or collation reads as an empty string and is reported as wrong.
            if (engine != "InnoDB" || !collation.startsWith("utf8mb4_"))
                wrong << QString("%1 (%2, %3)").arg(q.value(0).toString(), engine, collation);
        }
        // Without this, a query that matched no tables would leave the list of offenders empty and
        // the test would pass having checked nothing.
        QVERIFY(count > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    // A text column in utf8 (utf8mb3) would reject rare Chinese characters.
    void everyTextColumnIsUtf8mb4()
    {
        QSqlQuery q;
        // The query itself selects the offenders, so no rows means success. Numbers and dates have
        // a NULL character set and are left out. Columns are checked apart from their tables
        // because a column can carry its own character set, different from the table's default.
        q.prepare("SELECT TABLE_NAME, COLUMN_NAME, CHARACTER_SET_NAME FROM information_schema.COLUMNS "
                  "WHERE TABLE_SCHEMA = ? AND CHARACTER_SET_NAME IS NOT NULL AND CHARACTER_SET_NAME <> 'utf8mb4'");
        q.addBindValue(TestDb::database());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList wrong;
        while (q.next())
            wrong << QString("%1.%2 (%3)").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    // Record models rely on an auto-increment integer `id` as the only primary key column.
    void everyTableHasAutoIncrementIdKey()
    {
        QSqlQuery q;
        // The LEFT JOIN keeps a table that has no `id` column: its type and extra come back NULL,
        // read as empty strings and fail the test below. An inner join would drop such a table
        // unnoticed. GROUP_CONCAT folds the primary key into one string, so a key over two columns
        // reads like "id,code" and a missing key reads as empty; neither equals "id".
        q.prepare("SELECT t.TABLE_NAME, c.DATA_TYPE, c.EXTRA, "
                  "(SELECT GROUP_CONCAT(k.COLUMN_NAME) FROM information_schema.KEY_COLUMN_USAGE k "
                  " WHERE k.TABLE_SCHEMA = t.TABLE_SCHEMA AND k.TABLE_NAME = t.TABLE_NAME "
                  " AND k.CONSTRAINT_NAME = 'PRIMARY') "
                  "FROM information_schema.TABLES t LEFT JOIN information_schema.COLUMNS c "
                  "ON c.TABLE_SCHEMA = t.TABLE_SCHEMA AND c.TABLE_NAME = t.TABLE_NAME AND c.COLUMN_NAME = 'id' "
                  "WHERE t.TABLE_SCHEMA = ? AND t.TABLE_TYPE = 'BASE TABLE'");
        q.addBindValue(TestDb::database());
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList wrong;
        while (q.next()) {
            const QString type = q.value(1).toString();
            const QString extra = q.value(2).toString();
            const QString key = q.value(3).toString();
            // DATA_TYPE holds the bare type name, so bigint is refused while an unsigned int still
            // passes. EXTRA is searched rather than compared because it can hold other attributes
            // as well.
            if (type != "int" || !extra.contains("auto_increment") || key != "id")
                wrong << QString("%1 (id type '%2', extra '%3', primary key '%4')")
                             .arg(q.value(0).toString(), type, extra, key);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    // A caption table holds the captions of its table by position, so its columns must follow the
    // table's own columns in the same order (it may stop short of the last ones).
    void captionTablesFollowTheirTables()
    {
        const QStringList all = tables();
        int checked = 0;
        for (const QString& label : all) {
            if (!label.endsWith("_label"))
                continue;
            // Cuts the six characters of the suffix: "order_item_label" becomes "order_item". A
            // caption table whose remaining name matches no table is passed over, as it has
            // nothing to be compared with.
            const QString base = label.chopped(QStringLiteral("_label").size());
            if (!all.contains(base))
                continue;
            ++checked;
            const QStringList labelColumns = columns(label);
            const QStringList baseColumns = columns(base);
            // The caption columns must be a prefix of the base columns: id,name fits id,name,code,
            // but id,code does not. When the caption table has more columns than its base, mid()
            // returns the whole shorter list and the comparison fails. The emptiness check is
            // needed because an empty list would equal an empty prefix.
            QVERIFY2(!labelColumns.isEmpty() && labelColumns == baseColumns.mid(0, labelColumns.size()),
                qPrintable(QString("%1: %2 / %3: %4").arg(label, labelColumns.join(','), base, baseColumns.join(','))));
        }
        // These two checks keep the loop from passing without having compared a pair, for instance
        // when the table list came back empty.
        QVERIFY(all.contains("order_item_label"));
        QVERIFY(checked > 0);
    }

    // Lists and printed forms take their headings from the first row of these tables, and the
    // program never inserts it: a new database must bring it.
    void captionRowIsSeeded_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption"); // empty: any text that is not blank
        const QString item = "order_item_label";
        QTest::newRow("item name") << item << "name" << QString();
        QTest::newRow("item code") << item << "code" << QString();
        QTest::newRow("item quantity") << item << "quantity" << QString();
        QTest::newRow("item spec") << item << "spec" << QString("规格尺寸");
        QTest::newRow("item description") << item << "description" << QString("加工描述");
        QTest::newRow("item unit") << item << "unit" << QString("单位");
        QTest::newRow("item price") << item << "price" << QString("单价");
        QTest::newRow("item money") << item << "money" << QString("金额");
        QTest::newRow("item order_code") << item << "order_code" << QString("订单号");
        QTest::newRow("item customer") << item << "customer" << QString("客户");
        QTest::newRow("item color") << item << "color" << QString("颜色");
        QTest::newRow("item print count") << item << "print_count" << QString("打印次数");
        QTest::newRow("step name") << "step_item_label"
                                   << "name" << QString();
        QTest::newRow("step customer") << "step_item_label"
                                       << "customer" << QString();
        QTest::newRow("screen ext1") << "screen_label"
                                     << "ext1" << QString("打款");
        QTest::newRow("screen ext9") << "screen_label"
                                     << "ext9" << QString("下料");
    }
    // Reads the first row the server returns and finds the column by name, so this test does not
    // depend on column positions. The table name is concatenated because an identifier cannot be
    // bound as a value; it comes only from the data rows above.
    void captionRowIsSeeded()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QSqlQuery q;
        QVERIFY2(q.exec("SELECT * FROM " + table), qPrintable(q.lastError().text()));
        QVERIFY2(q.next(), qPrintable(table + " holds no caption row"));
        // indexOf() gives -1 for an unknown column, which is caught before the value is read.
        const int field = q.record().indexOf(column);
        QVERIFY2(field >= 0, qPrintable(column));
        const QString stored = q.value(field).toString();
        // A NULL caption reads as an empty string, so it fails here just as a blank one does.
        if (caption.isEmpty())
            QVERIFY2(!stored.trimmed().isEmpty(), qPrintable(column));
        else
            QCOMPARE(stored, caption);
    }

    // Login finds an account whatever the letter case of the typed name.
    void userNamesCompareWithoutCase()
    {
        // The comparison is left to the collation of the `username` column; the query does no case
        // folding of its own. The value read back must be the stored spelling, "Wang", not the
        // typed "wANG".
        QSqlQuery q;
        QVERIFY(q.exec("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES ('Wang', 'x', 0, '')"));
        QVERIFY(q.exec("SELECT `username` FROM `user` WHERE `username`='wANG' "));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Wang"));
        QVERIFY(q.exec("DELETE FROM `user` WHERE `username` = 'Wang'"));
    }

    // Names with characters outside the basic plane are stored unchanged.
    void rareCharactersSurvive()
    {
        // The first character takes four bytes in UTF-8, one more than utf8mb3 can hold, and two
        // code units in a QString.
        const QString name = QString::fromUtf8("\xF0\xA0\x80\x80门窗"); // U+20000 and two common ones
        QSqlQuery q;
        q.prepare("INSERT INTO `customer` (`name`) VALUES (?)");
        q.addBindValue(name);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        q.prepare("SELECT `name` FROM `customer` WHERE `name` = ?");
        q.addBindValue(name);
        QVERIFY(q.exec());
        QVERIFY(q.next());
        // The lookup follows the column's collation, which may treat different characters as
        // equal, so finding the row is not enough: the text read back is compared exactly.
        QCOMPARE(q.value(0).toString(), name);
        q.prepare("DELETE FROM `customer` WHERE `name` = ?");
        q.addBindValue(name);
        QVERIFY(q.exec());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
