#include "entrysaves.h"
#include "globalparam.h"
#include "lockholder.h"
#include "ordermodel.h"
#include "salemodel.h"
#include "sessionsettings.h"
#include "usermodel.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

using namespace EntrySaves;

namespace {
// What one workstation does, named in its environment ("lines:ORDER:COUNT" and so on).
struct Work {
    QString kind;
    int target = -1;
    int count = 0;
};

Work workOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    return { parts.value(0), parts.value(1).toInt(), parts.value(2).toInt() };
}

// What a workstation's saves take: the profile ("A", the default) or the other item ("B").
Item workItem()
{
    return qEnvironmentVariable("ENTRY_ITEM") == QLatin1String("B") ? kOther : kProfile;
}

bool resaveOrder(int orderId, QString* error)
{
    OrderModel order(orderId);
    OrderEntrySave::Order save;
    save.order = &order;
    save.handler = QStringLiteral("王");
    return OrderEntrySave::saveOrder(save, error);
}

bool stockOutDocument(QString* error, const Item& item = kProfile)
{
    return SalesTest::stockOutDocument(item, itemId(item), error) > 0;
}

bool stockInDocument(QString* error, const Item& item)
{
    return SalesTest::stockInDocument(item, itemId(item), error) > 0;
}

bool sell(QString* error, const Item& item = kProfile)
{
    const int temp = OrderEntrySave::newTempId();
    addLine(temp, itemId(item), 1);
    SaleModel sale(-1);
    sale.customer = QStringLiteral("客户");
    sale.order_date = QDate::currentDate();
    if (sale.saveWithItems(temp))
        return true;
    *error = sale.saveMessage();
    return false;
}

// One workstation: opened as the program opens its connections, it waits for the others, then does its
// work; the exit code is the number of saves refused.
int runWorkstation()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb() || !SessionSettings::apply())
        return 100;
    g_length_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = qEnvironmentVariableIsSet("BY_METRES");
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    if (!value("SELECT GET_LOCK('entry_start', 600)").toBool() || !value("SELECT RELEASE_LOCK('entry_start')").toBool())
        return 101;
    // A workstation that is to wait out another's lock for as long as the test holds it.
    if (qEnvironmentVariableIsSet("LONG_LOCK_WAIT") && !RecordSql::exec("SET SESSION innodb_lock_wait_timeout = 300"))
        return 102;
    const Work work = workOf(qEnvironmentVariable("ENTRY_WORK"));
    const Item item = workItem();
    int refused = 0;
    for (int n = 0; n < work.count; ++n) {
        QString error;
        bool saved = false;
        if (work.kind == QLatin1String("lines"))
            saved = saveNewLine(work.target, n, &error, { item });
        else if (work.kind == QLatin1String("resave"))
            saved = qEnvironmentVariableIsSet("ENTRY_BOTH")
                ? resaveLine(work.target, &error, { item, item.name == kProfile.name ? kOther : kProfile })
                : resaveLine(work.target, &error);
        else if (work.kind == QLatin1String("order"))
            saved = resaveOrder(work.target, &error);
        else if (work.kind == QLatin1String("document"))
            saved = stockOutDocument(&error, item);
        else if (work.kind == QLatin1String("stockin"))
            saved = stockInDocument(&error, item);
        else if (work.kind == QLatin1String("sale"))
            saved = sell(&error, item);
        if (!saved) {
            ++refused;
            qWarning("%s refused: %s", qPrintable(work.kind), qPrintable(error));
        }
    }
    const RetryingTransaction::Counts c = RetryingTransaction::counts();
    qInfo("%s: %lld runs, %lld retried, %lld deadlocks, %lld lock waits given up, %d refused", qPrintable(work.kind),
        c.runs, c.retries, c.deadlocks, c.lockTimeouts, refused);
    // One that was to store without meeting a lock tells a lock it gave up on, stored or not.
    if (qEnvironmentVariableIsSet("NO_LOCK_FAILURES") && c.deadlocks + c.lockTimeouts > 0)
        refused += 50;
    // One that was to meet no deadlock tells one it met, retried or not.
    if (qEnvironmentVariableIsSet("NO_DEADLOCKS") && c.deadlocks > 0)
        refused += 50;
    return qMin(refused, 99);
}

// A stored line of the order whose rows take the two profiles, in the order given.
int addLineOf(int orderId, const QList<Item>& materials)
{
    const int line = run("INSERT INTO `order_item` (`order_id`, `code`, `order_code`, `name`, `back`, `quantity`, "
                         "`money`) VALUES (?, 'P', (SELECT `code` FROM `order` WHERE `id` = ?), '平开门', 0, 1, 100)",
        { orderId, orderId })
                         .lastInsertId()
                         .toInt();
    for (const Item& m : materials)
        addCutRow(line, m, 1500, 2, QString());
    return line;
}

}

// The order form's saves at the same moment as other workstations' saves over the same stock: every save
// is stored (a deadlock or a lock wait is run again), and stock, pieces and codes are exact.
class TestOrderFormConcurrency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void savesAtOnce_data()
    {
        QTest::addColumn<bool>("byMetres");
        // Per workstation: kind and what it works on ("A", "B": the two orders; "L", "M": the stored lines of
        // A and of B).
        QTest::addColumn<QStringList>("workstations");
        QTest::addColumn<int>("linesMade");
        QTest::addColumn<int>("documentsMade");
        QTest::addColumn<int>("salesMade");
        const int n = 8;
        QTest::newRow("two lines of one order") << false << QStringList { "lines:A", "lines:A" } << 2 * n << 0 << 0;
        QTest::newRow("two orders over one leftover")
            << false << QStringList { "lines:A", "lines:B" } << 2 * n << 0 << 0;
        QTest::newRow("a line saved again against a stock-out document and a sale")
            << false << QStringList { "resave:L", "document:-", "sale:-" } << 0 << n << n;
        QTest::newRow("lines of two orders saved again against a stock-out document and a sale")
            << false << QStringList { "resave:L", "resave:M", "document:-", "sale:-" } << 0 << n << n;
        QTest::newRow("orders saved again by metres with a stock-out document")
            << true << QStringList { "order:A", "order:B", "document:-" } << 0 << n << 0;
    }

    void savesAtOnce()
    {
        QFETCH(bool, byMetres);
        QFETCH(QStringList, workstations);
        QFETCH(int, linesMade);
        QFETCH(int, documentsMade);
        QFETCH(int, salesMade);
        const int n = 8;
        clearSales();
        for (const char* table : { "order", "door", "door_ext", "step_item", "order_summary", "pay", "ext_cost" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        g_auto_stock_by_meter = byMetres;

        QHash<int, double> items;
        Item profile = kProfile;
        profile.quantity = 1000;
        items.insert(addItem(profile), profile.quantity);
        Item other = kOther;
        other.quantity = 1000;
        items.insert(addItem(other), other.quantity);
        // One leftover the plans of the new lines name.
        QHash<int, double> pieces;
        pieces.insert(addPiece(profileId(), profile, 2.5), 2.5);

        const int orderA = addOrder("A-1");
        const int orderB = addOrder("B-1");
        int storedLine = -1;
        int storedLineB = -1;
        if (byMetres) {
            // Each order's lines take the two profiles, one order in the other order: their stock-outs
            // meet on the same items from both ends.
            addLineOf(orderA, { profile, other });
            addLineOf(orderA, { other, profile });
            addLineOf(orderB, { other, profile });
            addLineOf(orderB, { profile, other });
        } else {
            QString error;
            QVERIFY2(saveNewLine(orderA, 99, &error), qPrintable(error));
            storedLine = value("SELECT MAX(`id`) FROM `order_item`").toInt();
            if (workstations.join(QLatin1Char(' ')).contains(QLatin1String(":M"))) {
                QVERIFY2(saveNewLine(orderB, 98, &error), qPrintable(error));
                storedLineB = value("SELECT MAX(`id`) FROM `order_item`").toInt();
            }
        }
        const int linesBefore = count("order_item");

        QVERIFY(value("SELECT GET_LOCK('entry_start', 0)").toBool());
        QList<QProcess*> started;
        for (const QString& w : workstations) {
            const QStringList parts = w.split(QLatin1Char(':'));
            const QString target = parts.at(1) == QLatin1String("A") ? QString::number(orderA)
                : parts.at(1) == QLatin1String("B")                  ? QString::number(orderB)
                : parts.at(1) == QLatin1String("L")                  ? QString::number(storedLine)
                : parts.at(1) == QLatin1String("M")                  ? QString::number(storedLineB)
                                                                     : QStringLiteral("-1");
            QList<std::pair<QString, QString>> env { { "ENTRY_WORK",
                QStringList { parts.at(0), target, QString::number(n) }.join(QLatin1Char(':')) } };
            if (byMetres)
                env.append(std::pair<QString, QString>("BY_METRES", "1"));
            started << TestSupport::startWorkstations(1, "ENTRY_WORKSTATION", env, this);
        }
        QTRY_VERIFY_WITH_TIMEOUT(value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `INFO` LIKE "
                                       "'SELECT GET_LOCK(''entry_start''%'")
                                     .toInt()
                == workstations.size(),
            120000);
        QVERIFY(value("SELECT RELEASE_LOCK('entry_start')").toBool());
        for (QProcess* p : std::as_const(started)) {
            QVERIFY(p->waitForFinished(600000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }

        QCOMPARE(count("order_item") - linesBefore, linesMade);
        QCOMPARE(count("stock_out", "COALESCE(`out_type`, '') NOT IN ('加工出库', '销售出库')"), documentsMade);
        QCOMPARE(count("sale"), salesMade);
        const QString wrong = stockWrong(items, pieces);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // Every document has its own code.
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `stock_out`").toInt(), count("stock_out"));
        QCOMPARE(count("stock_out", "`code` IS NULL OR `code` = ''"), 0);
        if (!byMetres) {
            // Every line of the pieces took its row: one processing document each, each row booked.
            QCOMPARE(count("stock_out", "`out_type` = '加工出库'"), count("order_item"));
            QCOMPARE(value("SELECT COUNT(*) FROM `out_item` o WHERE NOT EXISTS (SELECT 1 FROM `stock_out_item` s "
                           "WHERE s.`out_item_id` = o.`id`)")
                         .toInt(),
                0);
        } else {
            // Every row names the one line that took its metres (1.5 m twice of a 6 m bar: half a bar).
            QCOMPARE(value("SELECT COUNT(*) FROM `out_item` o WHERE NOT EXISTS (SELECT 1 FROM `stock_out_item` s "
                           "WHERE s.`id` = o.`stock_flag` AND ROUND(s.`quantity`, 3) = 0.5)")
                         .toInt(),
                0);
        }
    }

    // Six workstations save lines of six orders again, over the same two profiles (three taking them in one
    // order, three in the other) whose leftovers the lines share, beside a stock-out document and a sale of
    // the profile: every save stores, none meets a deadlock (each takes every item, then every piece, before
    // it moves any), and the server reports none of this database's; the stock adds up.
    void resaversOverSharedMaterials()
    {
        clearSales();
        for (const char* table : { "order", "door", "door_ext", "step_item", "order_summary", "pay", "ext_cost" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        g_auto_stock_by_meter = false;
        QHash<int, double> items;
        QHash<int, double> pieces;
        for (Item item : { kProfile, kOther }) {
            item.quantity = 1000;
            const int id = addItem(item);
            items.insert(id, item.quantity);
            for (double length : { 2.5, 2.5, 3.7, 4.2 })
                pieces.insert(addPiece(id, item, length), length);
        }
        QList<int> lines;
        QString error;
        for (int k = 0; k < 6; ++k) {
            const int order = addOrder(QStringLiteral("R-%1").arg(k));
            QVERIFY2(saveNewLine(
                         order, k, &error, k % 2 ? QList<Item> { kOther, kProfile } : QList<Item> { kProfile, kOther }),
                qPrintable(error));
            lines << value("SELECT MAX(`id`) FROM `order_item`").toInt();
        }
        const QString database = value("SELECT DATABASE()").toString();
        // The server's report of its latest deadlock, whichever database it was in.
        const auto latestDeadlock = [] {
            QSqlQuery q = run("SHOW ENGINE INNODB STATUS");
            const QString text = q.next() ? q.value(2).toString() : QString();
            const int from = text.indexOf(QLatin1String("LATEST DETECTED DEADLOCK"));
            return from < 0 ? QString() : text.mid(from, text.indexOf(QLatin1String("TRANSACTIONS"), from) - from);
        };
        const QString deadlockBefore = latestDeadlock();

        const int n = 10;
        QVERIFY(value("SELECT GET_LOCK('entry_start', 0)").toBool());
        QList<QProcess*> started;
        QStringList works;
        for (int k = 0; k < 6; ++k)
            works << QStringLiteral("resave:%1:%2").arg(lines.at(k)).arg(n);
        works << QStringLiteral("document:-1:%1").arg(n) << QStringLiteral("sale:-1:%1").arg(n);
        for (int k = 0; k < works.size(); ++k) {
            QList<std::pair<QString, QString>> env { { "ENTRY_WORK", works.at(k) }, { "ENTRY_BOTH", "1" },
                { "NO_DEADLOCKS", "1" } };
            if (k % 2 && k < 6)
                env.append(std::pair<QString, QString>("ENTRY_ITEM", "B"));
            started << TestSupport::startWorkstations(1, "ENTRY_WORKSTATION", env, this);
        }
        QTRY_VERIFY_WITH_TIMEOUT(value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `INFO` LIKE "
                                       "'SELECT GET_LOCK(''entry_start''%'")
                                     .toInt()
                == works.size(),
            120000);
        QVERIFY(value("SELECT RELEASE_LOCK('entry_start')").toBool());
        for (QProcess* p : std::as_const(started)) {
            QVERIFY(p->waitForFinished(600000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        const QString deadlockAfter = latestDeadlock();
        QVERIFY2(deadlockAfter == deadlockBefore || !deadlockAfter.contains(database), qPrintable(deadlockAfter));
        QCOMPARE(count("stock_out", "COALESCE(`out_type`, '') NOT IN ('加工出库', '销售出库')"), n);
        QCOMPARE(count("sale"), n);
        const QString wrong = stockWrong(items, pieces);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Another workstation holds a row of a third material in an open transaction: its item, a piece in
    // stock or a piece kept aside. A line save over the two other materials, whose pieces are two thirds of
    // the table, locks them by their keys and stores without meeting that lock.
    void heldRowOfAnotherMaterial_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("again");
        QTest::newRow("piece held, new line") << "inventory_left" << false;
        QTest::newRow("piece held, line saved again") << "inventory_left" << true;
        QTest::newRow("kept-aside piece held, line saved again") << "inventory_left_removed" << true;
        QTest::newRow("item held, new line") << "inventory" << false;
    }

    void heldRowOfAnotherMaterial()
    {
        QFETCH(QString, held);
        QFETCH(bool, again);
        clearSales();
        for (const char* table : { "order", "door", "door_ext", "step_item", "order_summary", "pay", "ext_cost" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        g_auto_stock_by_meter = false;
        const Item third { QStringLiteral("压线"), QStringLiteral("20"), QStringLiteral("白") };
        QHash<int, double> items;
        QHash<int, double> pieces;
        int heldId = -1;
        for (Item item : { kProfile, kOther, third }) {
            item.quantity = 1000;
            const int id = addItem(item);
            items.insert(id, item.quantity);
            // A 1.2 m row is cut from the 1.3 m piece: what is left of it is below its scrap length, kept aside for
            // the line.
            for (double length : { 2.5, 2.2, 2.0, 1.8, 1.3 })
                pieces.insert(addPiece(id, item, length), length);
            const int kept = run("INSERT INTO `inventory_left_removed` (`piece_id`, `inventory_id`, `name`, `spec`, "
                                 "`color`, `unit`, `length`, `length_left`, `trash`, `removed_by`) VALUES (?, ?, ?, "
                                 "?, ?, '支', 6, 0.1, 0.3, 0)",
                { 900000 + id, id, item.name, item.spec, item.color })
                                 .lastInsertId()
                                 .toInt();
            heldId = held == "inventory" ? id
                : held == "inventory_left"
                ? value("SELECT MIN(`id`) FROM `inventory_left` WHERE `inventory_id` = ?", { id }).toInt()
                : kept;
        }
        run("ANALYZE TABLE `inventory`, `inventory_left`, `inventory_left_removed`");
        const int order = addOrder("A-1");
        const QList<Item> materials { kProfile, kOther };
        QString error;
        if (again) {
            QVERIFY2(saveNewLine(order, 1, &error, materials), qPrintable(error));
            QVERIFY2(count("inventory_left_removed", "`removed_by` > 0") == 2, "no piece was kept aside");
        }
        const int line = value("SELECT MAX(`id`) FROM `order_item`").toInt();

        LockHolder other;
        QVERIFY(
            other.hold(QString("SELECT `id` FROM `%1` WHERE `id` = %2 FOR UPDATE").arg(held).arg(heldId), -1, false));
        const RetryingTransaction::Counts before = RetryingTransaction::counts();
        const bool saved = again ? resaveLine(line, &error, materials) : saveNewLine(order, 2, &error, materials);
        const RetryingTransaction::Counts after = RetryingTransaction::counts();
        other.finish();
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(after.lockTimeouts - before.lockTimeouts, 0);
        QCOMPARE(after.deadlocks - before.deadlocks, 0);
        // The third material's stock and pieces are as they were; the others' moves add up.
        QCOMPARE(count("stock_out_item", "`name` = ?", { third.name }), 0);
        const QString wrong = stockWrong(items, pieces);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Another workstation holds the day's stock-out code. A save over item A waits for it, holding only
    // what it takes before the code: a stock-in of item B, which no waiting save needs, stores at once.
    void codeHeldKeepsOtherItemsFree_data()
    {
        QTest::addColumn<QString>("waiting");
        QTest::newRow("line stock-out waits") << "lines";
        QTest::newRow("stock-out document waits") << "document";
        QTest::newRow("sale waits") << "sale";
    }

    void codeHeldKeepsOtherItemsFree()
    {
        QFETCH(QString, waiting);
        clearSales();
        for (const char* table : { "order", "door", "door_ext", "step_item", "order_summary", "pay", "ext_cost" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        g_auto_stock_by_meter = false;
        Item a = kProfile;
        a.quantity = 1000;
        addItem(a);
        Item b = kOther;
        b.quantity = 1000;
        const int itemB = addItem(b);
        const int orderA = addOrder("A-1");
        // The day's stock-out counter, as a first document of the day leaves it.
        const int counter = run("INSERT INTO `stock_code` (`kind`, `day`, `number`) VALUES ('out', CURDATE(), 5)")
                                .lastInsertId()
                                .toInt();

        // Held as a road that took the code holds it.
        LockHolder other;
        QVERIFY(other.hold(
            QString("UPDATE `stock_code` SET `number` = `number` + 1 WHERE `id` = %1").arg(counter), -1, false));
        const auto start = [&](const QString& kind, int order, const char* item, bool waits) {
            QList<std::pair<QString, QString>> env { { "ENTRY_WORK", QString("%1:%2:1").arg(kind).arg(order) },
                { "ENTRY_ITEM", item } };
            env.append(waits ? std::pair<QString, QString>("LONG_LOCK_WAIT", "1")
                             : std::pair<QString, QString>("NO_LOCK_FAILURES", "1"));
            return TestSupport::startWorkstations(1, "ENTRY_WORKSTATION", env, this).constFirst();
        };
        QProcess* waiter = start(waiting, orderA, "A", true);
        QVERIFY(waiter->waitForStarted(120000));
        QTRY_VERIFY_WITH_TIMEOUT(value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `DB` = DATABASE() "
                                       "AND `COMMAND` = 'Query' AND `TIME` >= 1 AND `INFO` LIKE '%stock_code%'")
                                     .toInt()
                    == 1
                || waiter->state() != QProcess::Running,
            120000);
        QVERIFY2(waiter->state() == QProcess::Running, "the save over A did not wait for the code");
        QProcess* saver = start("stockin", -1, "B", false);
        QVERIFY(saver->waitForFinished(120000));
        QCOMPARE(saver->exitStatus(), QProcess::NormalExit);
        const int saverExit = saver->exitCode();
        const bool waiterStillWaiting = waiter->state() == QProcess::Running;
        other.finish();
        QVERIFY(waiter->state() == QProcess::NotRunning || waiter->waitForFinished(120000));
        QVERIFY2(saverExit == 0,
            qPrintable(QString("the stock-in of B was %1").arg(saverExit >= 50 ? "kept waiting" : "refused")));
        QVERIFY(waiterStillWaiting);
        QCOMPARE(waiter->exitStatus(), QProcess::NormalExit);
        QCOMPARE(waiter->exitCode(), 0);
        QCOMPARE(quantity(itemB), 1001.0);
    }

    // One workstation's save waits for another's lock on item A. Saves over item B alone, on the same
    // day's code counters, store at once meanwhile: the waiting save holds no code while it waits.
    void codesNotHeldAcrossWaits_data()
    {
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("free");
        QTest::newRow("stock-out document waits, stock-out document") << "document"
                                                                      << "document";
        QTest::newRow("stock-out document waits, sale") << "document"
                                                        << "sale";
        QTest::newRow("stock-out document waits, line stock-out") << "document"
                                                                  << "lines";
        QTest::newRow("sale waits, sale") << "sale"
                                          << "sale";
        QTest::newRow("sale waits, stock-out document") << "sale"
                                                        << "document";
        QTest::newRow("line stock-out waits, stock-out document") << "lines"
                                                                  << "document";
        QTest::newRow("line stock-out waits, sale") << "lines"
                                                    << "sale";
        QTest::newRow("stock-in document waits, stock-in document") << "stockin"
                                                                    << "stockin";
    }

    void codesNotHeldAcrossWaits()
    {
        QFETCH(QString, waiting);
        QFETCH(QString, free);
        clearSales();
        for (const char* table : { "order", "door", "door_ext", "step_item", "order_summary", "pay", "ext_cost" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        g_auto_stock_by_meter = false;
        QHash<int, double> items;
        Item a = kProfile;
        a.quantity = 1000;
        const int itemA = addItem(a);
        items.insert(itemA, a.quantity);
        Item b = kOther;
        b.quantity = 1000;
        const int itemB = addItem(b);
        items.insert(itemB, b.quantity);
        // Each line save works on an order of its own, and the order of B holds a line already.
        const int orderA = addOrder("A-1");
        const int orderB = addOrder("B-1");
        addLineOf(orderB, {});
        const int stockInsBefore = count("stock_in");

        LockHolder other;
        QVERIFY(other.hold(QString("SELECT `id` FROM `inventory` WHERE `id` = %1 FOR UPDATE").arg(itemA), -1, false));
        const auto start = [&](const QString& kind, int order, const char* item, bool waits) {
            QList<std::pair<QString, QString>> env { { "ENTRY_WORK", QString("%1:%2:1").arg(kind).arg(order) },
                { "ENTRY_ITEM", item } };
            env.append(waits ? std::pair<QString, QString>("LONG_LOCK_WAIT", "1")
                             : std::pair<QString, QString>("NO_LOCK_FAILURES", "1"));
            return TestSupport::startWorkstations(1, "ENTRY_WORKSTATION", env, this).constFirst();
        };
        QProcess* waiter = start(waiting, orderA, "A", true);
        // Seen in the process list rather than the server's transaction table, whose copy is refreshed only
        // when nobody read it for a moment: polling it would keep other tests' lock holders from seeing waits.
        QVERIFY(waiter->waitForStarted(120000));
        QTRY_VERIFY_WITH_TIMEOUT(value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `DB` = DATABASE() "
                                       "AND `COMMAND` = 'Query' AND `TIME` >= 1")
                                     .toInt()
                    == 1
                || waiter->state() != QProcess::Running,
            120000);
        QVERIFY2(waiter->state() == QProcess::Running, "the save over A did not wait");
        QProcess* saver = start(free, orderB, "B", false);
        QVERIFY(saver->waitForFinished(120000));
        QCOMPARE(saver->exitStatus(), QProcess::NormalExit);
        const int saverExit = saver->exitCode();
        // The save over A was still waiting when the one over B was stored.
        const bool waiterStillWaiting = !waiter->waitForFinished(0);
        other.finish();
        QVERIFY(waiter->waitForFinished(120000));
        QVERIFY2(saverExit == 0,
            qPrintable(QString("the save over B was %1").arg(saverExit >= 50 ? "kept waiting" : "refused")));
        QVERIFY(waiterStillWaiting);
        QCOMPARE(waiter->exitStatus(), QProcess::NormalExit);
        QCOMPARE(waiter->exitCode(), 0);

        if (waiting == "stockin") {
            QCOMPARE(count("stock_in") - stockInsBefore, 2);
            QCOMPARE(quantity(itemA), 1001.0);
            QCOMPARE(quantity(itemB), 1001.0);
        } else {
            const QString wrong = stockWrong(items, {});
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `stock_out`").toInt(), count("stock_out"));
        QCOMPARE(count("stock_out", "`code` IS NULL OR `code` = ''"), 0);
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `stock_in`").toInt(), count("stock_in"));
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `sale`").toInt(), count("sale"));
        // Codes of a day follow on without a gap: the two documents of a kind took two numbers in a row.
        for (const char* table : { "stock_out", "stock_in", "sale" }) {
            const QStringList codes = value(QString("SELECT GROUP_CONCAT(`code` ORDER BY `code`) FROM `%1` WHERE "
                                                    "`code` <> ''")
                                                .arg(table))
                                          .toString()
                                          .split(',', Qt::SkipEmptyParts);
            QList<int> numbers;
            for (const QString& c : codes)
                numbers << c.section('-', -1).toInt();
            std::sort(numbers.begin(), numbers.end());
            for (int i = 1; i < numbers.size(); ++i)
                QVERIFY2(numbers.at(i) == numbers.at(i - 1) + 1, qPrintable(codes.join(' ')));
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ENTRY_WORKSTATION"))
        return runWorkstation();
    QCoreApplication app(argc, argv);
    TestOrderFormConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_orderformconcurrency.moc"
