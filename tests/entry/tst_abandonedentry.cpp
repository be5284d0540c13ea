#include "dbconnection.h"
#include "dbupgrade.h"
#include "globalparam.h"
#include "orderentrysave.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "orderitemmodel.h"
#include "outitemmodel.h"
#include "rowtest.h"
#include "testsupport.h"
#include "workstationsession.h"

#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextEdit>
#include <QTextStream>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {
using RowTest::scalar;

const char* const kWorkerVariable = "QUARN_ENTRY_WORKER";

double hinges()
{
    return scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = '合页'")).toDouble();
}

// What the order entry form stores when a line is saved before its order: the line under the
// order's temporary id, its cutting list, its steps and the stock it takes. Returns the line's id.
int storeLineUnder(int orderId)
{
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
    OrderItemModel item(OrderEntrySave::newTempId());
    item.order_id = orderId;
    item.name = QStringLiteral("平开门");
    item.workSteps = QStringList { QStringLiteral("下料") };
    item.door()->count = 2;
    OutItemModel row(-1);
    row.order_item_id = item.id;
    row.name = QStringLiteral("合页");
    row.item_name = QStringLiteral("合页");
    row.spec = QStringLiteral("A");
    row.color = QStringLiteral("黑");
    row.count = 4;
    row.total = 4;
    if (!row.save())
        return -1;
    OrderEntrySave::LineSave line;
    line.item = &item;
    line.rowsId = item.id;
    line.handler = QStringLiteral("tramb");
    QString error;
    if (!OrderEntrySave::saveLine(line, &error)) {
        qWarning("line not saved: %s", qPrintable(error));
        return -1;
    }
    return item.id;
}

int storeUnsavedLine(QString* orderTempId)
{
    const int orderId = OrderEntrySave::newTempId();
    if (orderTempId)
        *orderTempId = QString::number(orderId);
    return storeLineUnder(orderId);
}

// The workstation that runs the database repair (系统参数 → 自动修复): its own process and connection, running every
// pass of the repair over the shared data. Says "repaired" on its output when done.
const char* const kRepairVariable = "QUARN_REPAIR_WORKER";

int runRepair()
{
    if (!TestSupport::openWorkstationDb() || !WorkstationSession::hold())
        return 1;
    upgradeDatabaseSchema();
    repairProductData();
    repairStepItems();
    optimizeLists(OrderEntrySave::orphanRemoval());
    repairInventoryData();
    migrateStepMeasures();
    DbConnection::repairTables();
    QTextStream(stdout) << "repaired" << Qt::endl;
    return 0;
}

// The other workstation: its own process and connection, killed in the middle of its order entry.
int runWorker()
{
    if (!TestSupport::openWorkstationDb() || !WorkstationSession::hold())
        return 1;
    const int line = storeUnsavedLine(nullptr);
    if (line < 0)
        return 2;
    QTextStream out(stdout);
    out << WorkstationSession::name() << ' ' << line << Qt::endl;
    // Waits for the kill.
    QTextStream in(stdin);
    in.readLine();
    return 0;
}
}

// A workstation that dies in the middle of an order entry leaves lines under an order that was
// never saved; a later start removes them and gives their stock back, but only those of runs that
// are gone.
class TestAbandonedEntry : public QObject, public OrderFormDriver {
    Q_OBJECT

    // Runs the repair on a workstation of its own and waits for it to end.
    static bool repairElsewhere()
    {
        QProcess* station
            = TestSupport::startWorkstations(1, QLatin1String(kRepairVariable), {}, nullptr, QProcess::SeparateChannels)
                  .constFirst();
        const bool ended = station->waitForFinished(240000);
        const bool said = QString::fromUtf8(station->readAllStandardOutput()).contains(QStringLiteral("repaired"));
        const bool ok = ended && station->exitCode() == 0 && said;
        delete station;
        return ok;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(RowTest::exec(
            QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `quantity`, "
                           "`price_in`, `price_out`, `waring_quantity`, `money`, `use_rate`) VALUES ('合页', 'A', "
                           "'黑', '五金', '个', 100, 2, 2, 0, 200, 1)")));
        QVERIFY(WorkstationSession::hold());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void killedRunsLinesGoWithTheirStock()
    {
        // This workstation is in the middle of an order entry too.
        QString ownOrder;
        const int ownLine = storeUnsavedLine(&ownOrder);
        QVERIFY(ownLine > 0);
        QCOMPARE(hinges(), 96.0);

        // It says its session and its line on its output.
        QProcess* worker
            = TestSupport::startWorkstations(1, QLatin1String(kWorkerVariable), {}, this, QProcess::SeparateChannels)
                  .constFirst();
        QVERIFY(worker->waitForReadyRead(60000));
        const QStringList said = QString::fromUtf8(worker->readLine()).trimmed().split(QLatin1Char(' '));
        QCOMPARE(said.size(), 2);
        const QString session = said.at(0);
        const int line = said.at(1).toInt();
        QVERIFY(line > 0);
        QCOMPARE(hinges(), 92.0);
        const QString rowsOfLine = QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` = ?");
        const QString stepsOfLine = QStringLiteral("SELECT COUNT(*) FROM `step_item` WHERE `order_item_id` = ?");
        QCOMPARE(scalar(rowsOfLine, { line }).toInt(), 1);
        QVERIFY(scalar(stepsOfLine, { line }).toInt() > 0);
        QVERIFY(
            scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out` WHERE `order_item_id` = ?"), { line }).toInt() > 0);

        // While the other workstation works on, its line stays.
        QString error;
        QVERIFY2(OrderEntrySave::removeAbandoned(&error), qPrintable(error));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `id` = ?"), { line }).toInt(), 1);

        worker->kill();
        QVERIFY(worker->waitForFinished(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!WorkstationSession::isAlive(session), 60000);

        QVERIFY2(OrderEntrySave::removeAbandoned(&error), qPrintable(error));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `id` = ?"), { line }).toInt(), 0);
        QCOMPARE(scalar(rowsOfLine, { line }).toInt(), 0);
        QCOMPARE(scalar(stepsOfLine, { line }).toInt(), 0);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out` WHERE `order_item_id` = ?"), { line }).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `door` WHERE `order_item_id` = ?"), { line }).toInt(), 0);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM `entry_temp_id` WHERE `session` = ?"), { session }).toInt(), 0);
        // Its stock is back; this workstation's unsaved line keeps what it took.
        QCOMPARE(hinges(), 96.0);
        QCOMPARE(scalar(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { ownLine }).toString(),
            ownOrder);
        QCOMPARE(scalar(rowsOfLine, { ownLine }).toInt(), 1);
    }

    // Whatever a temporary id looks like, what the repair takes for a line of a gone order is told apart from a
    // line of an order in the making by the run that marked its id: a run that still works keeps it; one that is
    // gone leaves it to the removal of abandoned entries, or to the repair when the id looks like a stored order's.
    // The same for the rows of a line being entered (their line not stored yet): the run marked the line's id,
    // not the rows' own.
    void repairTellsEntriesByTheirRun_data()
    {
        QTest::addColumn<bool>("belowZero");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("rowsOnly");
        QTest::newRow("id below 0, run working") << true << true << true << false;
        QTest::newRow("id above 0, run working") << false << true << true << false;
        QTest::newRow("id below 0, run gone") << true << false << true << false;
        QTest::newRow("id above 0, run gone") << false << false << false << false;
        QTest::newRow("rows of a line above 0, run working") << false << true << true << true;
        QTest::newRow("rows of a line above 0, run gone") << false << false << false << true;
    }
    void repairTellsEntriesByTheirRun()
    {
        QFETCH(bool, belowZero);
        QFETCH(bool, live);
        QFETCH(bool, kept);
        QFETCH(bool, rowsOnly);
        // An id no order has, far above the stored ones, as another way of making ids would give.
        const int orderId
            = belowZero ? OrderEntrySave::newTempId() : 2000000000 - int(QDateTime::currentSecsSinceEpoch() % 1000);
        const QString gone = QStringLiteral("quarn_run_gone_%1").arg(orderId);
        if (live)
            QVERIFY(WorkstationSession::markTempId(orderId));
        else
            QVERIFY(RowTest::exec(QStringLiteral("INSERT INTO `entry_temp_id` (`temp_id`, `session`) VALUES (?, ?) ON "
                                                 "DUPLICATE KEY UPDATE `session` = VALUES(`session`)"),
                { orderId, gone }));
        const double before = hinges();
        // The order entry stores a line only under a stored order or a temporary id below 0; a line under an id
        // made otherwise is stored as it would lie, with its row.
        int line = -1;
        if (rowsOnly) {
            // The line's rows with the hinges they took, under the line's id; the line itself is not stored.
            line = orderId;
            QVERIFY(
                RowTest::exec(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `item_name`, `spec`, "
                                             "`color`, `count`, `total`) VALUES (?, '合页', '合页', 'A', '黑', 4, 4)"),
                    { line }));
            const int row
                = scalar(QStringLiteral("SELECT MAX(`id`) FROM `out_item` WHERE `order_item_id` = ?"), { line })
                      .toInt();
            QVERIFY(
                RowTest::exec(QStringLiteral("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `name`, "
                                             "`spec`, `color`, `quantity`, `unit`, `out_item_id`, "
                                             "`inventory_type`) SELECT -1, `id`, `name`, `spec`, `color`, 4, "
                                             "`unit`, ?, 0 FROM `inventory` WHERE `name` = '合页'"),
                    { row }));
            QVERIFY(RowTest::exec(QStringLiteral("UPDATE `inventory` SET `quantity` = `quantity` - 4 WHERE `name` = "
                                                 "'合页'")));
        } else if (belowZero) {
            line = storeLineUnder(orderId);
            QCOMPARE(hinges(), before - 4);
        } else {
            QVERIFY(RowTest::exec(
                QStringLiteral("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, '平开门')"), { orderId }));
            line = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item` WHERE `order_id` = ?"), { orderId })
                       .toInt();
            QVERIFY(
                RowTest::exec(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `item_name`, `spec`, "
                                             "`color`, `count`, `total`) VALUES (?, '合页', '合页', 'A', '黑', 4, 4)"),
                    { line }));
        }
        QVERIFY(line > 0);
        const double taken = before - hinges();
        QVERIFY(repairElsewhere());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `id` = ?"), { line }).toInt(),
            kept && !rowsOnly ? 1 : 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` = ?"), { line }).toInt(),
            kept ? 1 : 0);
        QCOMPARE(hinges(), kept ? before - taken : before);
        // What is left goes as the removal of a gone run's entry takes it.
        if (kept && !live) {
            QString error;
            QVERIFY2(OrderEntrySave::removeAbandoned(&error), qPrintable(error));
            QCOMPARE(hinges(), before);
        }
        if (kept && live && rowsOnly) {
            QString error;
            QVERIFY2(
                OrderEntrySave::removeRow(
                    scalar(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ?"), { line }).toInt(),
                    &error),
                qPrintable(error));
        } else if (kept && live) {
            QString error;
            QVERIFY2(OrderEntrySave::removeLine(line, &error), qPrintable(error));
            QVERIFY(RowTest::exec(QStringLiteral("DELETE FROM `out_item` WHERE `order_item_id` = ?"), { line }));
        }
        QVERIFY(RowTest::exec(QStringLiteral("DELETE FROM `entry_temp_id` WHERE `temp_id` = ?"), { orderId }));
        QCOMPARE(hinges(), before);
    }

    // A clerk at this workstation enters an order and saves its first line (完成计算) but not the order yet; another
    // workstation runs the repair meanwhile. The line, its cutting list, its steps and the stock it took stay as
    // they were, and the order is saved with them afterwards.
    void repairElsewhereLeavesALineBeingEntered()
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        g_area_precision = 2;
        g_money_precision = 2;
        g_length_precision = 2;
        const double hingesBefore = hinges();
        form = new OrderForm;
        const auto closeForm = qScopeGuard([this] {
            delete form;
            form = nullptr;
        });
        type("leHeight", QStringLiteral("2000"));
        type("leWidth", QStringLiteral("900"));
        type("leCount", QStringLiteral("2"));
        field<QComboBox>("cbPdtName")->setEditText(QStringLiteral("平开门"));
        type("lePdtCode", QStringLiteral("PK-1"));
        type("lePrice", QStringLiteral("100"));
        type("lePdtSize", QStringLiteral("2000*900*2"));
        field<QTextEdit>("teDesc")->setPlainText(QStringLiteral("[宽:900]"));
        field<QRadioButton>("rbDoorHole")->setChecked(true);
        // The cutting list the formula writes under the line being made.
        OutItemModel row(-1);
        row.order_item_id = form->currentItemId();
        row.name = QStringLiteral("合页");
        row.item_name = QStringLiteral("合页");
        row.spec = QStringLiteral("A");
        row.color = QStringLiteral("黑");
        row.size = QStringLiteral("1");
        row.count = 3;
        row.total = 3;
        QVERIFY(row.save());
        click("pbSaveOrderItem");
        const int line
            = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item` WHERE `order_id` = ?"), { form->orderId() })
                  .toInt();
        QVERIFY(line > 0);
        QCOMPARE(hinges(), hingesBefore - 3);
        const QString ofLine = QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `order_item_id` = ?");
        const auto held = [&] {
            return QStringList {
                scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `id` = ?"), { line }).toString(),
                scalar(ofLine.arg(QStringLiteral("out_item")), { line }).toString(),
                scalar(ofLine.arg(QStringLiteral("door")), { line }).toString(),
                scalar(ofLine.arg(QStringLiteral("stock_out")), { line }).toString(), QString::number(hinges())
            };
        };
        const QStringList before = held();
        QCOMPARE(before.value(1), QStringLiteral("1"));
        QVERIFY(before.value(3).toInt() > 0);

        QVERIFY(repairElsewhere());
        QCOMPARE(held(), before);

        // The order is saved with its line afterwards, as if nothing had happened.
        type("leCustomer", QStringLiteral("张三"));
        click("pbSave");
        const int order
            = scalar(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { line }).toInt();
        QVERIFY(order > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `order` WHERE `id` = ?"), { order }).toInt(), 1);
        QCOMPARE(hinges(), hingesBefore - 3);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kWorkerVariable)) {
        QCoreApplication app(argc, argv);
        return runWorker();
    }
    if (qEnvironmentVariableIsSet(kRepairVariable)) {
        QCoreApplication app(argc, argv);
        return runRepair();
    }
    QApplication app(argc, argv);
    TestAbandonedEntry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_abandonedentry.moc"
