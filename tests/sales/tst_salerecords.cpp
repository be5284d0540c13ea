#include "dbupgrade.h"
#include "globalparam.h"
#include "manufacturermodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "saleitemmodel.h"
#include "salemodel.h"
#include "salestest.h"
#include "salestockout.h"
#include "systemparam.h"
#include "usermodel.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

using namespace SalesTest;

namespace {
const QDate kDay(2026, 12, 14);

int addSale(const QString& code, const QDate& date = kDay, const QString& note = QString())
{
    QSqlQuery q = run("INSERT INTO `sale` (`code`, `customer`, `order_date`, `note`) VALUES (?, '张三', ?, ?)",
        { code.isNull() ? QVariant() : QVariant(code), date, note });
    return q.lastInsertId().toInt();
}

// One workstation of the two-workstation test: saves new sales with lines over the same two items,
// changes and deletes some, each step one transaction.
int runSeller()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 2;
    g_money_precision = 2;
    const int a = qEnvironmentVariableIntValue("SELLER_A");
    const int b = qEnvironmentVariableIntValue("SELLER_B");
    for (int round = 0; round < qEnvironmentVariableIntValue("SELLER_ROUNDS"); ++round) {
        const int temp = SystemParam::nextTempId();
        addLine(temp, a, 2);
        const int lineB = addLine(temp, b, 3);
        addLine(temp, -1, 1, 5, QStringLiteral("配件"));
        SaleModel sale(-1);
        sale.customer = QStringLiteral("客户");
        sale.order_date = kDay;
        if (!sale.saveWithItems(temp))
            return 3;
        // B 3 -> 1, then one more sale of A that is deleted again.
        run("UPDATE `sale_item` SET `count` = 1 WHERE `id` = ?", { lineB });
        SaleModel again(sale.id);
        if (!again.saveWithItems(-1))
            return 4;
        const int temp2 = SystemParam::nextTempId();
        addLine(temp2, a, 4);
        SaleModel gone(-1);
        gone.customer = QStringLiteral("客户");
        gone.order_date = kDay;
        if (!gone.saveWithItems(temp2) || !SaleModel::remove(gone.id))
            return 5;
    }
    return 0;
}

// One of four workstations selling the same two items, half of them with the lines in the other
// order: a sale kept and changed, and one deleted again, each round. Every refused step is counted
// and said; the exit code is their number.
int runCrossedSeller()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 100;
    g_money_precision = 2;
    // All four start together: the test holds this lock until every workstation waits for it.
    if (!value(QStringLiteral("SELECT GET_LOCK('crossed_start', 600)")).toBool()
        || !value(QStringLiteral("SELECT RELEASE_LOCK('crossed_start')")).toBool())
        return 101;
    const int first = qEnvironmentVariableIntValue("CROSSED_FIRST");
    const int second = qEnvironmentVariableIntValue("CROSSED_SECOND");
    int refused = 0;
    const auto check = [&refused](bool ok, const char* step, const SaleModel& sale) {
        if (!ok) {
            ++refused;
            qWarning("%s refused: %s", step, qPrintable(sale.saveMessage()));
        }
        return ok;
    };
    for (int round = 0; round < qEnvironmentVariableIntValue("CROSSED_ROUNDS"); ++round) {
        const int temp = SystemParam::nextTempId();
        addLine(temp, first, 2);
        const int secondLine = addLine(temp, second, 1);
        SaleModel kept(-1);
        kept.customer = QStringLiteral("客户");
        kept.order_date = kDay;
        if (!check(kept.saveWithItems(temp), "new sale", kept))
            continue;
        run("UPDATE `sale_item` SET `count` = 3 WHERE `id` = ?", { secondLine });
        SaleModel again(kept.id);
        check(again.saveWithItems(-1), "re-save", again);
        const int temp2 = SystemParam::nextTempId();
        addLine(temp2, first, 1);
        addLine(temp2, second, 1);
        SaleModel gone(-1);
        gone.customer = QStringLiteral("客户");
        gone.order_date = kDay;
        if (check(gone.saveWithItems(temp2), "sale to delete", gone) && !SaleModel::remove(gone.id)) {
            ++refused;
            qWarning("deletion refused: %s", qPrintable(RecordSql::lastError()));
        }
    }
    const RetryingTransaction::Counts c = RetryingTransaction::counts();
    qInfo("crossed seller: %lld runs, %lld retried, %lld deadlocks, %lld lock waits given up, %d refused", c.runs,
        c.retries, c.deadlocks, c.lockTimeouts, refused);
    return refused;
}
}

// Sale records, codes and the sales stock-out, against ledgers computed by hand.
class TestSaleRecords : public QObject {
    Q_OBJECT

    int a = -1;
    int b = -1;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearSales();
        run("INSERT INTO `manufacturer` (`name`, `code`) VALUES ('恒信', 'HX')");
        ManufacturerModel::setCurrentName(QStringLiteral("恒信"));
        Item i;
        a = addItem(i);
        i.name = QStringLiteral("扇料");
        i.quantity = 50;
        i.priceIn = 8;
        b = addItem(i);
    }

    void proposedCodes_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("code");
        QTest::newRow("first of a day") << "HX" << QStringList() << "HX20261214-1";
        QTest::newRow("after the newest by id, not the highest")
            << "HX" << QStringList { "HX20261214-9", "HX20261214-7" } << "HX20261214-8";
        QTest::newRow("ten after nine") << "HX" << QStringList { "HX20261214-9" } << "HX20261214-10";
        QTest::newRow("newest without serial") << "HX" << QStringList { "HX20261214-3", "手写单" } << "HX20261214-1";
        QTest::newRow("last piece no number") << "HX" << QStringList { "HX-A" } << "HX20261214-1";
        QTest::newRow("company code with a dash") << "H-X" << QStringList { "H-X20261214-4" } << "H-X20261214-5";
        QTest::newRow("no own company code") << "" << QStringList { "20261214-2" } << "20261214-3";
        // A proposal never names a stored sale, whatever the newest one says.
        QTest::newRow("proposal already stored")
            << "HX" << QStringList { "HX20261214-3", "HX20261214-2" } << "HX20261214-4";
    }
    void proposedCodes()
    {
        QFETCH(QString, company);
        QFETCH(QStringList, stored);
        run("UPDATE `manufacturer` SET `code` = ?", { company.isEmpty() ? QVariant() : QVariant(company) });
        for (const QString& code : stored)
            addSale(code);
        addSale(QStringLiteral("HX20261213-30"), kDay.addDays(-1));
        QTEST(SaleModel::genCode(kDay), "code");
    }

    // Codes are taken at save, never repeat (also after a delete), and a typed code of another sale is
    // refused with a message naming it.
    void codesTakenAtSave()
    {
        SaleModel first(-1);
        first.customer = QStringLiteral("张三");
        first.order_date = kDay;
        QVERIFY(first.save());
        QCOMPARE(first.code, QString("HX20261214-1"));
        QVERIFY(SaleModel::remove(first.id));
        QCOMPARE(SaleModel::genCode(kDay), QString("HX20261214-2"));
        SaleModel typed(-1);
        typed.customer = QStringLiteral("李四");
        typed.order_date = kDay;
        typed.code = QStringLiteral("HX20261214-2");
        QVERIFY(typed.save());
        SaleModel next(-1);
        next.customer = QStringLiteral("王五");
        next.order_date = kDay;
        QVERIFY(next.save());
        QCOMPARE(next.code, QString("HX20261214-3"));

        SaleModel clash(-1);
        clash.customer = QStringLiteral("赵六");
        clash.order_date = kDay;
        clash.code = QStringLiteral("hx20261214-3");
        QVERIFY(!clash.save());
        QCOMPARE(clash.saveError(), Record::Duplicate);
        QVERIFY(clash.saveMessage().contains("hx20261214-3"));
        QCOMPARE(clash.id, -1);
        QCOMPARE(clash.code, QString("hx20261214-3"));
        QCOMPARE(count("sale"), 2);
    }

    // An older database may hold one code on several sales, and empty codes: the upgrade keeps the first
    // sale's code, gives the others their own, and then keeps codes apart.
    void upgradeMakesCodesUnique()
    {
        QVERIFY(TestSupport::exec("ALTER TABLE `sale` DROP KEY `uq_sale_code`"));
        const int first = addSale(QStringLiteral("HX20261214-1"));
        const int second = addSale(QStringLiteral("HX20261214-1"));
        const int blank = addSale(QStringLiteral(""));
        const int blank2 = addSale(QStringLiteral(""));
        QVERIFY(upgradeDatabaseSchema());
        auto codeOf = [](int id) { return value("SELECT `code` FROM `sale` WHERE `id` = ?", { id }); };
        QCOMPARE(codeOf(first).toString(), QString("HX20261214-1"));
        QCOMPARE(codeOf(second).toString(), QString("HX20261214-1-%1").arg(second));
        QVERIFY(codeOf(blank).isNull() && codeOf(blank2).isNull());
        QVERIFY(!TestSupport::exec("UPDATE `sale` SET `code` = 'HX20261214-1' WHERE `id` = " + QString::number(blank)));
    }

    // A sale deleted elsewhere is not "saved" by an update of nothing.
    void savingDeletedSaleFails()
    {
        const int id = addSale(QStringLiteral("X-1"));
        SaleModel sale(id);
        QCOMPARE(sale.customer, QString("张三"));
        run("DELETE FROM `sale` WHERE `id` = ?", { id });
        sale.note = QStringLiteral("改");
        QVERIFY(!sale.save());
        QCOMPARE(sale.saveError(), Record::RowMissing);
        QVERIFY(!sale.saveWithItems(-1));
        QCOMPARE(count("sale"), 0);
        QVERIFY(!SaleModel::remove(id));
    }

    // A new sale with picked and typed lines: one document, one stock-out line per sale line, stock
    // taken; saved again unchanged nothing moves and the document keeps its code.
    void newSaleBooksStock()
    {
        const int temp = SystemParam::nextTempId();
        QVERIFY(temp < 0);
        const int la = addLine(temp, a, 5);
        const int lb = addLine(temp, b, 2.5);
        const int typed = addLine(temp, -1, 3, 20, QStringLiteral("手写"));
        SaleModel sale(-1);
        sale.customer = QStringLiteral("张三");
        sale.order_date = kDay;
        QVERIFY2(sale.saveWithItems(temp), qPrintable(sale.saveMessage()));
        QVERIFY(sale.id > 0);
        QCOMPARE(count("sale_item", "`sale_id` = ?", { sale.id }), 3);
        QCOMPARE(count("sale_item", "`sale_id` = ?", { temp }), 0);
        QCOMPARE(quantity(a), 95.0);
        QCOMPARE(quantity(b), 47.5);
        QCOMPARE(count("stock_out"), 1);
        const int doc = sale.stockOutId();
        QVERIFY(doc > 0);
        QCOMPARE(value("SELECT `out_type` FROM `stock_out` WHERE `id` = ?", { doc }).toString(), QString("销售出库"));
        QCOMPARE(value("SELECT `order_code` FROM `stock_out` WHERE `id` = ?", { doc }).toString(), sale.code);
        // money: 5 x 10 + 2.5 x 8 + 3 x 0
        QCOMPARE(value("SELECT `money` FROM `stock_out` WHERE `id` = ?", { doc }).toDouble(), 70.0);
        for (int line : { la, lb, typed })
            QCOMPARE(
                value("SELECT `stock_out_id` FROM `stock_out_item` WHERE `id` = ?", { flagOf(line) }).toInt(), doc);
        QCOMPARE(value("SELECT `quantity` FROM `stock_out_item` WHERE `id` = ?", { flagOf(typed) }).toDouble(), 3.0);
        const QString docCode = value("SELECT `code` FROM `stock_out` WHERE `id` = ?", { doc }).toString();

        const QString before = ledger();
        SaleModel again(sale.id);
        QVERIFY(again.saveWithItems(-1));
        QCOMPARE(ledger(), before);
        QCOMPARE(value("SELECT `code` FROM `stock_out` WHERE `id` = ?", { doc }).toString(), docCode);
    }

    // Changes of a stored sale's lines, booked at the next save: stock follows the stored lines.
    void changedLines_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("quantityA");
        QTest::addColumn<double>("quantityB");
        QTest::addColumn<int>("documents");
        QTest::newRow("count 5 to 3") << "count" << 97.0 << 48.0 << 1;
        QTest::newRow("another stock item") << "item" << 100.0 << 43.0 << 1;
        QTest::newRow("line added") << "add" << 94.0 << 48.0 << 1;
        QTest::newRow("stale stock-out link") << "stale" << 95.0 << 48.0 << 1;
        QTest::newRow("link to another document's line") << "foreign" << 95.0 << 48.0 << 2;
        QTest::newRow("document line no sale line names") << "unnamed" << 95.0 << 48.0 << 1;
        QTest::newRow("line deleted") << "delete" << 100.0 << 48.0 << 1;
        QTest::newRow("last lines deleted") << "deleteAll" << 100.0 << 50.0 << 0;
    }
    void changedLines()
    {
        QFETCH(QString, change);
        const int temp = SystemParam::nextTempId();
        const int la = addLine(temp, a, 5);
        const int lb = addLine(temp, b, 2);
        SaleModel sale(-1);
        sale.customer = QStringLiteral("张三");
        sale.order_date = kDay;
        QVERIFY(sale.saveWithItems(temp));
        const int doc = sale.stockOutId();
        const QString docCode = value("SELECT `code` FROM `stock_out` WHERE `id` = ?", { doc }).toString();
        if (change == "count") {
            run("UPDATE `sale_item` SET `count` = 3 WHERE `id` = ?", { la });
        } else if (change == "item") {
            run("UPDATE `sale_item` SET `inventory_id` = ? WHERE `id` = ?", { b, la });
        } else if (change == "add") {
            addLine(sale.id, a, 1);
        } else if (change == "stale") {
            run("DELETE FROM `stock_out_item` WHERE `id` = ?", { flagOf(la) });
            run("UPDATE `inventory` SET `quantity` = `quantity` + 5 WHERE `id` = ?", { a });
        } else if (change == "foreign") {
            // The line's link names a line of an order's document: that line is left alone.
            run("INSERT INTO `stock_out` (`code`, `out_type`) VALUES ('O-1', '加工出库')");
            const int other = value("SELECT MAX(`id`) FROM `stock_out`").toInt();
            run("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `quantity`, `inventory_type`) VALUES "
                "(?, ?, 0, 0)",
                { other, a });
            const int foreign = value("SELECT MAX(`id`) FROM `stock_out_item`").toInt();
            run("DELETE FROM `stock_out_item` WHERE `id` = ?", { flagOf(la) });
            run("UPDATE `inventory` SET `quantity` = `quantity` + 5 WHERE `id` = ?", { a });
            run("UPDATE `sale_item` SET `stock_out_flag` = ? WHERE `id` = ?", { foreign, la });
        } else if (change == "unnamed") {
            // A line on the sale's document that took one more, which no sale line names: it gives it back.
            run("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `quantity`, `inventory_type`) VALUES "
                "(?, ?, 1, 0)",
                { doc, a });
            run("UPDATE `inventory` SET `quantity` = `quantity` - 1 WHERE `id` = ?", { a });
        }
        if (change == "delete") {
            QVERIFY(SaleItemModel::removeLines({ la }));
        } else if (change == "deleteAll") {
            QVERIFY(SaleItemModel::removeLines({ la, lb }));
        } else {
            SaleModel again(sale.id);
            QVERIFY(again.saveWithItems(-1));
        }
        QTEST(quantity(a), "quantityA");
        QTEST(quantity(b), "quantityB");
        QTEST(count("stock_out"), "documents");
        if (change != "deleteAll") {
            QCOMPARE(sale.stockOutId(), doc);
            QCOMPARE(value("SELECT `code` FROM `stock_out` WHERE `id` = ?", { doc }).toString(), docCode);
            // Every line of the sale has exactly one stock-out line on the document, and nothing else is there.
            QCOMPARE(count("stock_out_item", "`stock_out_id` = ?", { doc }),
                count("sale_item", "`sale_id` = ?", { sale.id }));
            QCOMPARE(value("SELECT COUNT(*) FROM `sale_item` s JOIN `stock_out_item` o ON o.`id` = s.`stock_out_flag` "
                           "WHERE s.`sale_id` = ? AND o.`stock_out_id` = ? AND o.`quantity` = s.`count`",
                         { sale.id, doc })
                         .toInt(),
                count("sale_item", "`sale_id` = ?", { sale.id }));
        }
    }

    // Deleting a sale gives back what its lines took and removes its document; a sale without lines
    // has no document.
    void deletingSales()
    {
        SaleModel empty(-1);
        empty.customer = QStringLiteral("张三");
        empty.order_date = kDay;
        QVERIFY(empty.saveWithItems(-1));
        QVERIFY(empty.saveWithItems(-1));
        QCOMPARE(count("stock_out"), 0);
        QCOMPARE(empty.stockOutId(), -1);

        const int temp = SystemParam::nextTempId();
        addLine(temp, a, 5);
        addLine(temp, b, 1);
        SaleModel sale(-1);
        sale.customer = QStringLiteral("张三");
        sale.order_date = kDay;
        QVERIFY(sale.saveWithItems(temp));
        QCOMPARE(quantity(a), 95.0);
        QVERIFY(SaleModel::remove(sale.id));
        QCOMPARE(quantity(a), 100.0);
        QCOMPARE(quantity(b), 50.0);
        QCOMPARE(count("stock_out"), 0);
        QCOMPARE(count("stock_out_item"), 0);
        QCOMPARE(count("sale_item"), 0);
        QVERIFY(SaleModel::remove(empty.id));
        QCOMPARE(count("sale"), 0);
    }

    // A save refused half-way by the server leaves the database exactly as it was, for a new and for a
    // stored sale, and a line deletion refused half-way does too.
    void failingHalfWayStoresNothing()
    {
        const int temp = SystemParam::nextTempId();
        addLine(temp, a, 5);
        addLine(temp, b, 2);
        QVERIFY(TestSupport::exec(
            "CREATE TRIGGER `refuse_sale_doc` BEFORE UPDATE ON `stock_out` FOR EACH ROW BEGIN IF "
            "NEW.`money` > 0 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END"));
        const QString before = ledger();
        SaleModel sale(-1);
        sale.customer = QStringLiteral("张三");
        sale.order_date = kDay;
        QVERIFY(!sale.saveWithItems(temp));
        QVERIFY(!sale.saveMessage().isEmpty());
        QCOMPARE(sale.id, -1);
        QVERIFY(sale.code.isEmpty());
        QCOMPARE(ledger(), before);
        QVERIFY(TestSupport::exec("DROP TRIGGER `refuse_sale_doc`"));
        // The same record saves once the server takes it.
        QVERIFY(sale.saveWithItems(temp));
        QCOMPARE(quantity(a), 95.0);

        run("UPDATE `sale_item` SET `count` = 1");
        QVERIFY(
            TestSupport::exec("CREATE TRIGGER `refuse_sale_line` BEFORE DELETE ON `sale_item` FOR EACH ROW BEGIN IF "
                              "OLD.`inventory_id` = "
                + QString::number(b)
                + " THEN SIGNAL SQLSTATE '45000' SET "
                  "MESSAGE_TEXT = 'refused'; END IF; END"));
        const QString stored = ledger();
        SaleModel changed(sale.id);
        changed.note = QStringLiteral("改");
        QVERIFY(TestSupport::exec(
            "CREATE TRIGGER `refuse_sale_doc2` BEFORE UPDATE ON `stock_out` FOR EACH ROW BEGIN SIGNAL "
            "SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END"));
        QVERIFY(!changed.saveWithItems(-1));
        QCOMPARE(ledger(), stored);
        QVERIFY(TestSupport::exec("DROP TRIGGER `refuse_sale_doc2`"));
        QVERIFY(!SaleItemModel::removeLines(SaleItemModel::idsBySaleId(sale.id)));
        QVERIFY(!SaleModel::remove(sale.id));
        QCOMPARE(ledger(), stored);
        QVERIFY(TestSupport::exec("DROP TRIGGER `refuse_sale_line`"));
    }

    // The print rows of a sale: one row of ten cells per line, texts escaped, numbers in full.
    void printRows()
    {
        const int id = addSale(QStringLiteral("X-1"));
        SaleModel sale(id);
        QCOMPARE(sale.getItemRowsHtml(), QString());
        const int line = addLine(id, a, 2.5, 12.5, QStringLiteral("<b>框</b>&"));
        run("UPDATE `sale_item` SET `note` = '</td><script>x</script>', `length` = 6, `weight` = 3 WHERE `id` = ?",
            { line });
        QCOMPARE(sale.getItemRowsHtml(),
            QString("<tr><td>&lt;b&gt;框&lt;/b&gt;&amp;</td><td></td><td></td><td>6</td><td>2.5</td><td></td><td>3</td>"
                    "<td>12.50</td><td>31.25</td><td>&lt;/td&gt;&lt;script&gt;x&lt;/script&gt;</td></tr>"));
        const PrintForms::SaleSheet sheet = SaleModel::printSheet(id);
        QCOMPARE(sheet.code, QString("X-1"));
        QCOMPARE(sheet.itemRowsHtml, sale.getItemRowsHtml());
    }

    // Two workstations save, change and delete sales over the same items at the same moment: no
    // quantity is lost and no code (sale or stock-out) is given twice.
    void twoWorkstations()
    {
        const int rounds = 8;
        const QList<QProcess*> sellers = TestSupport::startWorkstations(2, "SALE_SELLER",
            { { "SELLER_A", QString::number(a) }, { "SELLER_B", QString::number(b) },
                { "SELLER_ROUNDS", QString::number(rounds) } },
            this);
        for (QProcess* p : sellers) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(quantity(a), 100.0 - 2 * 2 * rounds);
        QCOMPARE(quantity(b), 50.0 - 1 * 2 * rounds);
        QCOMPARE(count("sale"), 2 * rounds);
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `sale`").toInt(), 2 * rounds);
        QCOMPARE(count("stock_out"), 2 * rounds);
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `stock_out`").toInt(), 2 * rounds);
        QCOMPARE(count("stock_out_item"), 3 * 2 * rounds);
    }

    // Four workstations sell the same two items at once, two of them with the lines the other way
    // round, each sale kept changed and another deleted: nothing is refused and the stock is exact.
    void fourWorkstationsInOppositeLineOrder()
    {
        const int rounds = 15;
        QVERIFY(value("SELECT GET_LOCK('crossed_start', 0)").toBool());
        QList<QProcess*> sellers;
        for (const auto& [first, second] : { std::pair { a, b }, std::pair { b, a } })
            sellers << TestSupport::startWorkstations(2, "CROSSED_SELLER",
                { { "CROSSED_FIRST", QString::number(first) }, { "CROSSED_SECOND", QString::number(second) },
                    { "CROSSED_ROUNDS", QString::number(rounds) } },
                this);
        QTRY_VERIFY_WITH_TIMEOUT(value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `INFO` LIKE "
                                       "'SELECT GET_LOCK(''crossed_start''%'")
                                     .toInt()
                == 4,
            120000);
        QVERIFY(value("SELECT RELEASE_LOCK('crossed_start')").toBool());
        for (QProcess* p : std::as_const(sellers)) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        // Each workstation and round keeps first 2 and second 3: 5 of either item per pair of workstations.
        QCOMPARE(quantity(a), 100.0 - 2 * 5 * rounds);
        QCOMPARE(quantity(b), 50.0 - 2 * 5 * rounds);
        QCOMPARE(count("sale"), 4 * rounds);
        QCOMPARE(count("sale_item"), 2 * 4 * rounds);
        QCOMPARE(count("stock_out_item"), 2 * 4 * rounds);
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `sale`").toInt(), 4 * rounds);
        QCOMPARE(value("SELECT SUM(`quantity`) FROM `stock_out_item` WHERE `inventory_id` = ?", { a }).toDouble(),
            2 * 5.0 * rounds);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("SALE_SELLER"))
        return runSeller();
    if (qEnvironmentVariableIsSet("CROSSED_SELLER"))
        return runCrossedSeller();
    QCoreApplication app(argc, argv);
    TestSaleRecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_salerecords.moc"
