#include "globalparam.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "outitemmodel.h"
#include "rowtest.h"
#include "testsupport.h"
#include "workstationsession.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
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
int storeUnsavedLine(QString* orderTempId)
{
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
    const int orderId = OrderEntrySave::newTempId();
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
    if (orderTempId)
        *orderTempId = QString::number(orderId);
    return item.id;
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
class TestAbandonedEntry : public QObject {
    Q_OBJECT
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
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kWorkerVariable)) {
        QCoreApplication app(argc, argv);
        return runWorker();
    }
    QApplication app(argc, argv);
    TestAbandonedEntry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_abandonedentry.moc"
