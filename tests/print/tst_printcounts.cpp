/*
 * Checks how prints are counted: one row per order in `print` with a counter per form type, plus
 * the last form name and its count on the order lines. The program has two roles. With
 * PRINT_WORKSTATION set, main only runs runPrinter, which prints the orders named in the
 * environment and reports through its exit code; otherwise it runs the tests, one of which starts
 * two such printers against the same database. The tests write through OrderPrintLog and
 * PrintWizard and read back with plain SQL.
 */
#include "dbupgrade.h"
#include "orderprintlog.h"
#include "printtest.h"
#include "printwizard.h"

#include <QCoreApplication>
#include <QProcess>

using namespace PrintTest;

namespace {
// A second workstation: prints the orders round after round, form type 4 under its caption.
int runPrinter()
{
    // Qt loads its SQL driver plugins through the application object, so this must exist before
    // the database is opened.
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    // Exit code 2 stands for no database and 3 for a print that was not stored; the parent test
    // accepts 0 alone.
    if (!TestSupport::openWorkstationDb())
        return 2;
    QList<int> orders;
    for (const QString& id : qEnvironmentVariable("PRINT_ORDERS").split(','))
        orders << id.toInt();
    // The empty second argument chooses no single lines, which makes the print count on all lines
    // of the orders.
    for (int round = 0; round < qEnvironmentVariableIntValue("PRINT_ROUNDS"); ++round)
        if (!PrintWizard::storePrint(orders, {}, 4, QStringLiteral("生产加工单")))
            return 3;
    return 0;
}
}

class TestPrintCounts : public QObject {
    Q_OBJECT

    static QVariantList row(int orderId)
    {
        // Selects the counters in the order of the form types, so type t is found at index t - 1.
        // A missing row gives an empty list, which differs from a row of zeros; NULL reads as 0.
        QSqlQuery q;
        q.exec(QString("SELECT `planner_form`, `delivery_form`, `work_tag`, `work_form`, `order_confirm_form`, "
                       "`money_check_form` FROM `print` WHERE `order_id` = %1")
                   .arg(orderId));
        QVariantList out;
        if (q.next())
            for (int i = 0; i < 6; ++i)
                out << q.value(i).toInt();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clearAll(); }

    void recordOnePrint_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("counters");
        QTest::newRow("work tags") << 3 << QVariantList { 0, 0, 1, 0, 0, 0 };
        QTest::newRow("finance") << 6 << QVariantList { 0, 0, 0, 0, 0, 1 };
        // Types 8 and 10 have no counter column, yet their print still has to create the order's
        // row.
        QTest::newRow("envelope: a row of zeros") << 8 << QVariantList { 0, 0, 0, 0, 0, 0 };
        QTest::newRow("glass: a row of zeros") << 10 << QVariantList { 0, 0, 0, 0, 0, 0 };
    }
    void recordOnePrint()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, counters);
        const int order = addOrder("D1", "甲");
        // The order is listed twice in one call and must count once: the expected counter is 1,
        // not 2.
        QVERIFY(OrderPrintLog::recordPrints({ order, order }, type));
        QCOMPARE(row(order), counters);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `print`").toInt(), 1);
        QVERIFY(OrderPrintLog::recordPrints({ order }, type));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `print`").toInt(), 1);
        const int column = type - 1;
        // Types above 6 have no column, so at() would run past the six values.
        if (type <= 6)
            QCOMPARE(row(order).at(column).toInt(), 2);
    }

    void printNamesOnLines()
    {
        const int order = addOrder("D1", "甲");
        QList<int> lines;
        for (int i = 0; i < 5; ++i)
            lines << addLine(order, QString("门%1").arg(i));
        // This line starts with `back` set and a count of 7, which shows whether a print touched
        // it.
        TestSupport::exec(
            QString("UPDATE `order_item` SET `back` = 1, `print_count` = 7 WHERE `id` = %1").arg(lines[0]));
        const QList<int> chosen { lines[1], lines[3] };
        QVERIFY(PrintWizard::storePrint({ order }, chosen, 4, "生产加工单"));
        QVERIFY(PrintWizard::storePrint({ order }, chosen, 4, "生产加工单"));
        QCOMPARE(row(order).at(3).toInt(), 2);
        // Packs name, count and `back` into one text such as "-:7:1". COALESCE is needed because
        // CONCAT gives NULL as soon as one part is NULL.
        auto line = [](int id) {
            return scalar(QString("SELECT CONCAT(COALESCE(`last_print_type`, '-'), ':', `print_count`, ':', `back`) "
                                  "FROM `order_item` WHERE `id` = %1")
                              .arg(id))
                .toString();
        };
        QCOMPARE(line(lines[1]), QString("生产加工单:2:0"));
        QCOMPARE(line(lines[3]), QString("生产加工单:2:0"));
        QCOMPARE(line(lines[2]), QString("-:0:0"));
        QCOMPARE(line(lines[0]), QString("-:7:1"));
        // With no lines chosen all of them count, even the one with `back` set. A new form name
        // restarts the count, so 2 and 7 both become 1.
        QVERIFY(PrintWizard::storePrint({ order }, {}, 1, "生产跟踪单"));
        QCOMPARE(line(lines[1]), QString("生产跟踪单:1:0"));
        QCOMPARE(line(lines[0]), QString("生产跟踪单:1:1"));
    }

    void recordRecord()
    {
        const int order = addOrder("D1", "甲");
        OrderPrintLog log(OrderPrintLog::getIdByOrderId(order));
        QCOMPARE(log.id, -1);
        log.order_id = order;
        log.addPrintCount(3, 1);
        // 0 and 7 are the neighbours of the valid types 1 to 6; the record must still save with
        // only work_tag raised.
        log.addPrintCount(0, 1);
        log.addPrintCount(7, 1);
        QVERIFY(log.save());
        QVERIFY(log.id > 0);
        QCOMPARE(OrderPrintLog::getIdByOrderId(order), log.id);
        // Adds to the stored row: 1 + 4 gives the 5 loaded below. The name is a column name, and
        // "id" is refused because it is no counter.
        QVERIFY(log.increase("work_tag", 4));
        QVERIFY(!log.increase("id", 4));
        const OrderPrintLog loaded(log.id);
        QCOMPARE(loaded.work_tag, 5);
        // Loading by id does not fill order_id, so it stays at -1.
        QCOMPARE(loaded.order_id, -1);
        QCOMPARE(loaded.planner_form, 0);
        // Loading again reads the stored counters over what the record held.
        OrderPrintLog again = log;
        again.addPrintCount(1, 9);
        again.load(log.id);
        QCOMPARE(again.id, log.id);
        QCOMPARE(again.work_tag, 5);
        QCOMPARE(again.planner_form, 0);
        again.load(log.id + 1000);
        QCOMPARE(again.work_tag, 0);
        again.load(-1);
        QCOMPARE(again.id, -1);
        QCOMPARE(again.order_id, -1);
        QCOMPARE(again.work_tag, 0);
    }

    // An older database may hold several counter rows for an order: the upgrade adds them up into one row and
    // then keeps it one row per order.
    void upgradeMergesCounterRows()
    {
        const int order = addOrder("D1", "甲");
        const int other = addOrder("D2", "甲");
        // The unique key would refuse the second row for an order inserted next.
        QVERIFY(TestSupport::exec("ALTER TABLE `print` DROP KEY `uq_print_order`"));
        QVERIFY(TestSupport::exec(QString("INSERT INTO `print` (`order_id`, `work_form`, `work_tag`) VALUES (%1, 2, "
                                          "NULL), (%1, 3, 1), (%2, 1, 0)")
                                      .arg(order)
                                      .arg(other)));
        QVERIFY(upgradeDatabaseSchema());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `print`").toInt(), 2);
        // work_form is 2 + 3 = 5, and the NULL work_tag counts as 0 beside the 1.
        QCOMPARE(row(order), (QVariantList { 0, 0, 1, 5, 0, 0 }));
        QCOMPARE(row(other), (QVariantList { 0, 0, 0, 1, 0, 0 }));
        QVERIFY(OrderPrintLog::recordPrints({ order }, 4));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `print`").toInt(), 2);
        QCOMPARE(row(order).at(3).toInt(), 6);
    }

    // Two workstations printing the same orders at once: every print counts.
    void twoWorkstationsAtOnce()
    {
        QStringList orders;
        for (int i = 0; i < 3; ++i) {
            const int order = addOrder(QString("D%1").arg(i), "甲");
            addLine(order, "门");
            orders << QString::number(order);
        }
        const int rounds = 20;
        const QList<QProcess*> printers = TestSupport::startWorkstations(2, "PRINT_WORKSTATION",
            { { "PRINT_ORDERS", orders.join(',') }, { "PRINT_ROUNDS", QString::number(rounds) } }, this);
        for (QProcess* p : printers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM `print`").toInt(), 3);
        for (const QString& order : orders)
            QCOMPARE(row(order.toInt()).at(3).toInt(), 2 * rounds);
        // Both printers use the same form name, so the count never restarts and reaches 2 * 20 =
        // 40 on the lowest line too.
        QCOMPARE(scalar("SELECT MIN(`print_count`) FROM `order_item`").toInt(), 2 * rounds);
    }
};

int main(int argc, char** argv)
{
    // Decided before any application object is made, since a process may hold only one and
    // runPrinter creates its own.
    if (qEnvironmentVariableIsSet("PRINT_WORKSTATION"))
        return runPrinter();
    QCoreApplication app(argc, argv);
    TestPrintCounts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printcounts.moc"
