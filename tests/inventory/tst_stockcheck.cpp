#include "inventorycheckform.h"
#include "inventorycheckmodel.h"
#include "inventorycheckpanel.h"
#include "inventorycheckview.h"
#include "inventorymodel.h"
#include "inventorytest.h"
#include "statementlog.h"
#include "stockcheck.h"
#include "stockdocuments.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <atomic>

using namespace InventoryTest;

namespace {
const QDate kToday = QDate::currentDate();

int addCheck(int itemId, const QDate& day, double actual, const QString& code = QStringLiteral("C"),
    const QString& reason = QString(), const QString& handler = QStringLiteral("王"))
{
    return run(
        "INSERT INTO `inventory_check` (`inventory_id`, `check_code`, `item_name`, `item_spec`, `item_color`, "
        "`last_date`, `this_date`, `last_quantity`, `stock_in`, `stock_out`, `virtual_quantity`, "
        "`actual_quantity`, `difference`, `use_rate`, `difference_reason`, `handler`) VALUES (?, ?, '框料', '60', "
        "'白', ?, ?, 0, 0, 0, ?, ?, 0, 1, ?, ?)",
        { itemId, code, day, day, actual, actual, reason, handler })
        .lastInsertId()
        .toInt();
}

// Stock document codes are unique: each fixture document gets one of its own.
QString nextCode(const char* kind)
{
    static int serial = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(++serial);
}

void stockIn(int itemId, const QDate& day, double quantity)
{
    const int doc = run("INSERT INTO `stock_in` (`code`, `in_date`) VALUES (?, ?)", { nextCode("I"), day })
                        .lastInsertId()
                        .toInt();
    run("INSERT INTO `stock_in_item` (`stock_in_id`, `inventory_id`, `quantity`) VALUES (?, ?, ?)",
        { doc, itemId, quantity });
}

void stockOut(int itemId, const QDate& day, double quantity)
{
    const int doc = run("INSERT INTO `stock_out` (`code`, `out_date`) VALUES (?, ?)", { nextCode("O"), day })
                        .lastInsertId()
                        .toInt();
    run("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `quantity`, `inventory_type`) VALUES (?, ?, ?, "
        "0)",
        { doc, itemId, quantity });
}

// The check row's figures, from last_quantity to difference_reason; NULL where none is stored.
QStringList stored(int checkId)
{
    QStringList out;
    QSqlQuery q = run("SELECT `last_quantity`, `stock_in`, `stock_out`, `virtual_quantity`, `actual_quantity`, "
                      "`difference`, `use_rate`, `difference_reason` FROM `inventory_check` WHERE `id` = ?",
        { checkId });
    if (!q.next())
        return out;
    for (int i = 0; i < 8; ++i)
        out << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
    return out;
}

// A connection of its own to the test program's database, as another workstation has; not yet open.
QSqlDatabase secondConnection(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(TestDb::host());
    db.setPort(TestDb::port());
    db.setUserName(TestDb::user());
    db.setPassword(TestDb::password());
    db.setDatabaseName(TestDb::database());
    return db;
}

// Books quantity into the item on a connection of its own, one statement at a time, as a second
// workstation booking stock-in does.
class Booker : public QThread {
public:
    Booker(int itemId, int times)
        : itemId(itemId)
        , times(times)
    {
    }
    bool ok = false;

protected:
    void run() override
    {
        const QString name = QStringLiteral("booker");
        {
            QSqlDatabase db = secondConnection(name);
            ok = db.open();
            for (int i = 0; ok && i < times; ++i) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("UPDATE `inventory` SET `quantity` = `quantity` + 1 WHERE `id` = ?"));
                q.addBindValue(itemId);
                ok = q.exec();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    int itemId;
    int times;
};
// A second workstation: runs its statements in one transaction on a connection of its own, holds it open
// until a statement of another connection waits on the item table (a lock of the save here), reads the
// probe's count then and commits.
class Workstation : public QThread {
public:
    Workstation(const QList<QPair<QString, QVariantList>>& statements, const QString& probe = QString(),
        bool readUncommitted = false)
        : statements(statements)
        , probe(probe)
        , readUncommitted(readUncommitted)
    {
    }
    ~Workstation() override { wait(); }
    // Starts, and tells whether it holds its transaction open.
    bool startHolding()
    {
        start();
        return QTest::qWaitFor([this] { return state != 0; }, 60000) && state == 1;
    }
    // Whether it committed once a statement here waited for it.
    bool committedAfterTheWait() { return wait(120000) && state == 2; }
    std::atomic<int> probed { -1 };

protected:
    void run() override
    {
        const QString name = QStringLiteral("workstation");
        {
            QSqlDatabase db = secondConnection(name);
            QSqlQuery q(db);
            bool ok = db.open()
                && (!readUncommitted || q.exec("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"))
                && db.transaction();
            for (const auto& statement : statements) {
                if (!ok)
                    break;
                q.prepare(statement.first);
                for (const QVariant& v : statement.second)
                    q.addBindValue(v);
                ok = q.exec();
            }
            if (ok) {
                state = 1;
                bool waited = false;
                for (int i = 0; i < 60000 && !waited; ++i) {
                    waited = q.exec("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `ID` <> "
                                    "CONNECTION_ID() AND `DB` = DATABASE() AND `INFO` LIKE '%`inventory`%'")
                        && q.next() && q.value(0).toInt() > 0;
                    if (!waited)
                        QThread::msleep(1);
                }
                if (waited && !probe.isEmpty() && q.exec(probe) && q.next())
                    probed = q.value(0).toInt();
                state = waited && db.commit() ? 2 : 3;
            } else {
                state = 3;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QList<QPair<QString, QVariantList>> statements;
    QString probe;
    bool readUncommitted;
    // 1 holding, 2 committed after the wait, 3 failed.
    std::atomic<int> state { 0 };
};
}

// The stock check of one item worked out by hand: the item 框料 60 白 with 12 in the books, counted 10
// at its previous check ten days ago, 5 received and 3 issued since (L = 10, I = 5, V = 12).
class TestStockCheck : public QObject {
    Q_OBJECT

    int itemId = -1;
    int previous = -1;

    static void makeAccount(const QString& name)
    {
        run("DELETE FROM `user` WHERE `username` = ?", { name });
        run("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES (?, '', 0, '')", { name });
        UserModel::currentUser()->loadByName(name);
    }
    static QStringList listed(QTableView* view, int column)
    {
        QStringList out;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            out << view->model()->index(row, column).data().toString();
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        clearStock();
        Item i;
        i.quantity = 12;
        i.priceOut = 2;
        itemId = addItem(i);
        previous = addCheck(itemId, kToday.addDays(-10), 10);
        stockIn(itemId, kToday.addDays(-3), 5);
        stockOut(itemId, kToday.addDays(-2), 3);
    }

    // The use rate: (L + I − V) / (L + I − A); none where nothing was really used, and then the books and
    // the count disagree as much as outside 0..1.
    void useRate_data()
    {
        QTest::addColumn<double>("actual");
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<bool>("abnormal");
        QTest::newRow("1.5") << 13.0 << QVariant(1.5) << true;
        QTest::newRow("0.75") << 11.0 << QVariant(0.75) << false;
        QTest::newRow("count equals books") << 12.0 << QVariant(1.0) << false;
        QTest::newRow("zero divisor") << 15.0 << QVariant() << true;
        QTest::newRow("negative") << 16.0 << QVariant(-3.0) << true;
    }
    void useRate()
    {
        QFETCH(double, actual);
        QFETCH(QVariant, rate);
        QFETCH(bool, abnormal);
        const QVariant r = StockCheck::useRate(10, 5, 12, actual);
        QCOMPARE(r.isNull(), rate.isNull());
        if (!rate.isNull())
            QCOMPARE(r.toDouble(), rate.toDouble());
        QCOMPARE(StockCheck::abnormal(r, 12, actual), abnormal);
        // No use at all in the books either (V = L + I): still no rate.
        QVERIFY(StockCheck::useRate(10, 5, 15, 15).isNull());
        QCOMPARE(StockCheck::useRate(10, 5, 15, 12).toDouble(), 0.0);
        QVERIFY(!StockCheck::abnormal(StockCheck::useRate(10, 5, 15, 12), 15, 12));
    }

    // A rate is compared within a rounding, and a count that matches the books is never abnormal, even
    // where the books carry a stored sum's binary noise or nothing was used at all.
    void rateTolerance_data()
    {
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<double>("book");
        QTest::addColumn<double>("actual");
        QTest::addColumn<bool>("abnormal");
        QTest::newRow("a hair above 1") << QVariant(1.0000000000000002) << 0.5 << 0.2 << false;
        QTest::newRow("a hair below 0") << QVariant(-2e-16) << 0.5 << 0.2 << false;
        QTest::newRow("clearly above 1") << QVariant(1.001) << 0.5 << 0.2 << true;
        QTest::newRow("count equals noisy books") << QVariant(1.0000000000000002) << 0.1 + 0.1 + 0.1 << 0.3 << false;
        QTest::newRow("count equals noisy books, no rate") << QVariant() << 0.1 + 0.2 << 0.3 << false;
        QTest::newRow("count equals books, nothing used") << QVariant() << 15.0 << 15.0 << false;
        QTest::newRow("no rate, count differs") << QVariant() << 12.0 << 15.0 << true;
    }
    void rateTolerance()
    {
        QFETCH(QVariant, rate);
        QFETCH(double, book);
        QFETCH(double, actual);
        QFETCH(bool, abnormal);
        QCOMPARE(StockCheck::abnormal(rate, book, actual), abnormal);
    }

    // Three stock-ins of 0.1 are 0.3 in the books, as people count, worth 3.6; a count of 0.3 matches
    // them: a rate of 1, no difference and no reason proposed or stored.
    void tenthsAddUp()
    {
        clearStock();
        Item i;
        i.unit = QStringLiteral("米");
        i.quantity = 0;
        i.priceOut = 12;
        const int id = addItem(i);
        for (int n = 0; n < 3; ++n) {
            // Booked before the first check's day: outside its period, as a stock taken over.
            StockInModel doc(-1);
            doc.in_date = kToday.addDays(-1);
            auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
            line->inventory_id = id;
            line->name = i.name;
            line->quantity = 0.1;
            line->price = 10;
            line->money = 1;
            QList<StockInItemModel*> lines { line };
            QList<StockInItemModel*> none;
            QString error;
            QVERIFY2(StockDocuments::saveStockIn(doc, lines, none, true, &error), qPrintable(error));
            qDeleteAll(lines);
        }
        QVERIFY2(quantity(id) == 0.3, qPrintable(QString::number(quantity(id), 'g', 17)));
        QVERIFY2(money(id) == 3.6, qPrintable(QString::number(money(id), 'g', 17)));
        InventoryCheckForm form;
        form.newCheck(id);
        QCOMPARE(form.leVirtualQuantity->text(), QString("0.3"));
        form.leActualQuantity->setText("0.3");
        QCOMPARE(form.leUseRate->text(), QString("1"));
        QCOMPARE(form.lUseRate->text(), QString("100"));
        QCOMPARE(form.leDifference->text(), QString("0"));
        QCOMPARE(form.cbDifferenceReason->currentText(), QString());
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(stored(form.checkId).at(7), QString());
        QVERIFY(quantity(id) == 0.3);
    }

    // The rate and its percentage are shown short enough for their boxes.
    void rateFitsItsBox()
    {
        InventoryCheckForm form;
        form.newCheck(itemId);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // 3 / 2.85: a fraction with endless decimals.
        form.leActualQuantity->setText("12.15");
        QCOMPARE(form.leUseRate->text(), QString("1.0526"));
        QCOMPARE(form.lUseRate->text(), QString("105.26"));
        for (QWidget* box : { static_cast<QWidget*>(form.leUseRate), static_cast<QWidget*>(form.lUseRate) }) {
            const QString text = box == form.leUseRate ? form.leUseRate->text() : form.lUseRate->text();
            QVERIFY2(box->fontMetrics().horizontalAdvance(text) < box->contentsRect().width(),
                qPrintable(QStringLiteral("%1 in %2 px").arg(text).arg(box->contentsRect().width())));
        }
    }

    // A new check shows the period since the previous check: a booking on the previous check's day was
    // that check's, one of today is this one's, as the book quantity has it.
    void newCheckFigures()
    {
        stockIn(itemId, kToday.addDays(-10), 2);
        stockIn(itemId, kToday, 7);
        stockOut(itemId, kToday, 1);
        InventoryCheckForm form;
        form.newCheck(itemId);
        QCOMPARE(form.leName->text(), QString("框料"));
        QCOMPARE(form.leSpec->text(), QString("60"));
        QCOMPARE(form.leColor->text(), QString("白"));
        QCOMPARE(form.leUnit->text(), QString("支"));
        QCOMPARE(form.deThisDate->date(), kToday);
        QCOMPARE(form.deLastDate->date(), kToday.addDays(-10));
        QCOMPARE(form.leCycle->text(), QString("10"));
        QCOMPARE(form.leLastQuantity->text(), QString("10"));
        QCOMPARE(form.leStockIn->text(), QString("12"));
        QCOMPARE(form.leStockOut->text(), QString("4"));
        QCOMPARE(form.leVirtualQuantity->text(), QString("12"));
        QCOMPARE(form.leCheckCode->text(), kToday.toString("yyyyMMdd"));
        QCOMPARE(form.leHandler->text(), UserModel::superUserName());
        QVERIFY(form.leActualQuantity->text().isEmpty());
        QVERIFY(form.leUseRate->text().isEmpty());
        QCOMPARE(form.lUseRate->text(), QString("0"));
        QVERIFY(form.pbReset->isHidden());
        QVERIFY(form.pbViewCheckHistory->isHidden());
        QVERIFY(form.tbStockHistory->isHidden());
        // Its reset is there and changes nothing: the typed count and its figures stay.
        QVERIFY(QMetaObject::invokeMethod(&form, "reset"));
        form.leActualQuantity->setText("11");
        const QString difference = form.leDifference->text();
        form.pbReset->click();
        QCOMPARE(form.leActualQuantity->text(), QString("11"));
        QCOMPARE(form.leDifference->text(), difference);
        QCOMPARE(form.leVirtualQuantity->text(), QString("12"));
    }

    // An item never counted: the period is the check's day, with what came in and went out that day
    // (not before it), nothing was counted before, and the difference shows its sign.
    void firstCheck()
    {
        Item lock;
        lock.name = "门锁";
        lock.quantity = 19;
        const int fresh = addItem(lock);
        stockIn(fresh, kToday.addDays(-1), 6);
        stockIn(fresh, kToday, 20);
        stockOut(fresh, kToday, 1);
        InventoryCheckForm form;
        form.newCheck(fresh);
        QCOMPARE(form.deLastDate->date(), kToday);
        QCOMPARE(form.leCycle->text(), QString("0"));
        QCOMPARE(form.leLastQuantity->text(), QString("0"));
        QCOMPARE(form.leStockIn->text(), QString("20"));
        QCOMPARE(form.leStockOut->text(), QString("1"));
        QCOMPARE(form.leVirtualQuantity->text(), QString("19"));
        form.leActualQuantity->setText("18");
        QCOMPARE(form.leDifference->text(), QString("+1"));
        form.leActualQuantity->setText("19.5");
        QCOMPARE(form.leDifference->text(), QString("-0.5"));
    }

    // What the form shows as the count is typed: difference, rate, percentage and the proposed reason.
    void typing_data()
    {
        QTest::addColumn<QString>("reasonBefore");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("reason");
        const QString warning = "利用率不正常,库存登记有误";
        QTest::newRow("1.5") << ""
                             << "13"
                             << "-1"
                             << "1.5"
                             << "150" << warning;
        QTest::newRow("1.5 replaces a reason") << "正常库存损耗"
                                               << "13"
                                               << "-1"
                                               << "1.5"
                                               << "150" << warning;
        QTest::newRow("0.75") << ""
                              << "11"
                              << "+1"
                              << "0.75"
                              << "75"
                              << "";
        QTest::newRow("0.75 keeps a reason") << "正常库存损耗"
                                             << "11"
                                             << "+1"
                                             << "0.75"
                                             << "75"
                                             << "正常库存损耗";
        QTest::newRow("1") << ""
                           << "12"
                           << "0"
                           << "1"
                           << "100"
                           << "";
        QTest::newRow("zero divisor") << ""
                                      << "15"
                                      << "-3"
                                      << ""
                                      << "" << warning;
        QTest::newRow("group separator") << ""
                                         << "1,000"
                                         << "-988"
                                         << "-0.003"
                                         << "-0.3" << warning;
        QTest::newRow("not a number") << ""
                                      << "-"
                                      << ""
                                      << ""
                                      << ""
                                      << "";
    }
    void typing()
    {
        QFETCH(QString, reasonBefore);
        QFETCH(QString, count);
        QFETCH(QString, difference);
        QFETCH(QString, rate);
        QFETCH(QString, percent);
        QFETCH(QString, reason);
        InventoryCheckForm form;
        form.newCheck(itemId);
        form.cbDifferenceReason->setEditText(reasonBefore);
        form.leActualQuantity->setText(count);
        QCOMPARE(form.leDifference->text(), difference);
        QCOMPARE(form.leUseRate->text(), rate);
        QCOMPARE(form.lUseRate->text(), percent);
        QCOMPARE(form.cbDifferenceReason->currentText(), reason);
        // Back in range the warning goes.
        form.leActualQuantity->setText("11");
        QCOMPARE(form.cbDifferenceReason->currentText(), reason == "利用率不正常,库存登记有误" ? QString() : reason);
    }

    // Saving stores the figures as numbers and makes the stock the count; a count that is no number or
    // missing stops the save with the field marked.
    void saveNew_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.75") << "11" << QStringList { "10", "5", "3", "12", "11", "1", "0.75", "" } << 11.0;
        QTest::newRow("1.5") << "13"
                             << QStringList { "10", "5", "3", "12", "13", "-1", "1.5", "利用率不正常,库存登记有误" }
                             << 13.0;
        QTest::newRow("zero divisor: no rate")
            << "15" << QStringList { "10", "5", "3", "12", "15", "-3", "NULL", "利用率不正常,库存登记有误" } << 15.0;
        QTest::newRow("every digit") << "11.123456789"
                                     << QStringList { "10", "5", "3", "12", "11.123456789", "0.876543211",
                                            "0.7738853500941926", "" }
                                     // the check keeps the count as typed, the stock its resolution
                                     << 11.1235;
        QTest::newRow("empty") << "" << QStringList {} << 12.0;
        QTest::newRow("comma as decimal point") << "1,5" << QStringList {} << 12.0;
    }
    void saveNew()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, figures);
        QFETCH(double, expected);
        InventoryCheckForm form;
        form.newCheck(itemId);
        form.leActualQuantity->setText(typed);
        // A count that is there but does not read is refused by the field's name; an empty one is only marked.
        const bool unreadable = figures.isEmpty() && !typed.isEmpty();
        if (unreadable)
            DialogAnswer::press("确定");
        form.pbSave->click();
        if (unreadable)
            QVERIFY2(DialogAnswer::lastText().contains("“本次实际库存”不是数字:" + typed),
                qPrintable(DialogAnswer::lastText()));
        QCOMPARE(quantity(itemId), expected);
        if (figures.isEmpty()) {
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QCOMPARE(count("inventory_check"), 1);
            QVERIFY(!form.leActualQuantity->styleSheet().isEmpty());
            return;
        }
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(InventoryCheckModel::lastCheckId(itemId), form.checkId);
        QCOMPARE(stored(form.checkId), figures);
        const InventoryCheckModel check(form.checkId);
        QCOMPARE(check.this_date, kToday);
        QCOMPARE(check.last_date, kToday.addDays(-10));
        QCOMPARE(check.check_code, kToday.toString("yyyyMMdd"));
        QCOMPARE(check.handler, UserModel::superUserName());
        QCOMPARE(money(itemId), roundByPrecision(expected * 2, MoneyPrecision));
    }

    // Saving again in the same dialog updates the check it stored, and the stock follows the new count.
    void saveTwice()
    {
        InventoryCheckForm form;
        form.newCheck(itemId);
        form.leActualQuantity->setText("11");
        form.pbSave->click();
        const int first = form.checkId;
        QVERIFY(first > previous);
        QCOMPARE(quantity(itemId), 11.0);
        form.leActualQuantity->setText("9");
        form.pbSave->click();
        QCOMPARE(form.checkId, first);
        QCOMPARE(count("inventory_check"), 2);
        QCOMPARE(stored(first).at(4), QString("9"));
        QCOMPARE(quantity(itemId), 9.0);
    }

    // The count replaces the book quantity the form showed; what was booked after that stays booked:
    // a booking made while the form is open, and bookings by a second workstation during the save.
    void bookingsMeanwhileStay()
    {
        InventoryCheckForm form;
        form.newCheck(itemId);
        run("UPDATE `inventory` SET `quantity` = `quantity` + 4 WHERE `id` = ?", { itemId });
        form.leActualQuantity->setText("11");
        Booker booker(itemId, 200);
        booker.start();
        form.pbSave->click();
        QVERIFY(booker.wait(120000));
        QVERIFY(booker.ok);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(quantity(itemId), 11.0 + 4 + 200);
        QCOMPARE(stored(form.checkId).at(3), QString("12"));
    }

    // Every booking falls in exactly one period, whatever day it is dated: one made before the count in
    // the check's, one made after it in the next check's, on the check's day as on the next, and only one
    // made after the count is received since it in the estimated stock.
    void bookingInOnePeriod_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<bool>("beforeCount");
        QTest::addColumn<int>("dated");
        for (const bool in : { true, false })
            for (const bool beforeCount : { true, false })
                for (const int dated : { 0, 1 })
                    QTest::addRow("%s %s the count, dated %s", in ? "stock-in" : "stock-out",
                        beforeCount ? "before" : "after", dated == 0 ? "on the check day" : "the next day")
                        << in << beforeCount << dated;
    }
    void bookingInOnePeriod()
    {
        QFETCH(bool, in);
        QFETCH(bool, beforeCount);
        QFETCH(int, dated);
        run("UPDATE `inventory` SET `use_rate` = 0.5 WHERE `id` = ?", { itemId });
        const auto book = [&] {
            if (in)
                stockIn(itemId, kToday.addDays(dated), 4);
            else
                stockOut(itemId, kToday.addDays(dated), 4);
        };
        if (beforeCount)
            book();
        InventoryCheckForm form;
        form.newCheck(itemId);
        form.leActualQuantity->setText("12");
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        if (!beforeCount)
            book();
        const double thisPeriod = stored(form.checkId).at(in ? 1 : 2).toDouble() - (in ? 5 : 3);
        const StockCheck::Start next = StockCheck::start(itemId, kToday.addDays(1));
        const double nextPeriod = in ? next.stockIn : next.stockOut;
        QCOMPARE(thisPeriod, beforeCount ? 4.0 : 0.0);
        QCOMPARE(nextPeriod, beforeCount ? 0.0 : 4.0);
        // 2 × 12 booked − (12 counted + received) at a use rate of 0.5.
        QCOMPARE(InventoryModel::estimatedQuantity(itemId), in && !beforeCount ? 8.0 : 12.0);
    }

    // A stock-in a second workstation commits while a check is being saved, after the check's figures
    // were read, is the next period's: the count took the books before it, and its quantity stays booked.
    void bookingCommittedDuringTheSave()
    {
        InventoryCheckForm form;
        form.newCheck(itemId);
        form.leActualQuantity->setText("11");
        Workstation other({ { "SELECT `id` FROM `inventory` WHERE `id` = ? FOR UPDATE", { itemId } },
            { "INSERT INTO `stock_in` (`code`, `in_date`) VALUES (?, CURDATE())", { nextCode("I") } },
            { "INSERT INTO `stock_in_item` (`stock_in_id`, `inventory_id`, `quantity`) VALUES (LAST_INSERT_ID(), ?, "
              "6)",
                { itemId } },
            { "UPDATE `inventory` SET `quantity` = `quantity` + 6 WHERE `id` = ?", { itemId } } });
        QVERIFY(other.startHolding());
        form.pbSave->click();
        QVERIFY(other.committedAfterTheWait());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(stored(form.checkId).at(1), QString("5"));
        QCOMPARE(quantity(itemId), 11.0 + 6);
        const StockCheck::Start next = StockCheck::start(itemId, kToday.addDays(1));
        QCOMPARE(next.stockIn, 6.0);
        QCOMPARE(next.lastQuantity + next.stockIn - next.stockOut, next.bookQuantity);
    }

    // A new stock line is written only once its item is locked, as a check reading where the books stand
    // holds it: while the check holds the item, no line of it is written, not even uncommitted, so none can
    // take an id below the last one the check reads and fall in no period.
    void newLineWaitsForTheItem()
    {
        Workstation check({ { "SELECT `id` FROM `inventory` WHERE `id` = ? LOCK IN SHARE MODE", { itemId } } },
            QString("SELECT COUNT(*) FROM `stock_in_item` WHERE `inventory_id` = %1").arg(itemId), true);
        const int before = count("stock_in_item");
        QVERIFY(check.startHolding());
        StockInItemModel line(-1);
        line.inventory_id = itemId;
        line.quantity = 2;
        QVERIFY(line.save());
        QVERIFY(check.committedAfterTheWait());
        QCOMPARE(check.probed.load(), 1);
        QCOMPARE(count("stock_in_item"), before + 1);
        QCOMPARE(quantity(itemId), 14.0);
    }

    // Reading where the books stand, storing the check and writing a new line lock the item's rows through
    // its keys, never by a scan that would hold other items' bookings.
    void locksReadTheItemsRowsOnly()
    {
        const int other = addItem(Item());
        stockIn(other, kToday, 1);
        stockOut(other, kToday, 1);
        StatementLog log;
        StockCheck::Start start = StockCheck::start(itemId, kToday);
        InventoryCheckModel check;
        check.inventory_id = itemId;
        check.virtual_quantity = start.bookQuantity;
        check.actual_quantity = 12;
        check.last_in_item_id = start.lastInLine;
        check.last_out_item_id = start.lastOutLine;
        QCOMPARE(StockCheck::save(check, start.lastCheckId), StockCheck::Saved);
        StockInItemModel line(-1);
        line.inventory_id = itemId;
        line.quantity = 2;
        QVERIFY(line.save());
        log.stop();
        int locking = 0;
        const QStringList wrong = log.scanningLocks(&locking);
        QVERIFY2(locking > 0, "no locking statement logged");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("\n"))));
    }

    // Two counts of one item from two workstations at once: the one stored first sets the stock to its
    // count; the other was counted against books that are no longer the item's and is refused, so the
    // stock is what somebody counted, never a mix of both differences.
    void twoCountsAtOnce()
    {
        // The other workstation, in the middle of its save, holds the item until this one waits for it.
        Workstation other({ { "SELECT `id` FROM `inventory` WHERE `id` = ? FOR UPDATE", { itemId } },
            { "INSERT INTO `inventory_check` (`inventory_id`, `actual_quantity`, `virtual_quantity`) VALUES (?, 10, "
              "12)",
                { itemId } },
            { "UPDATE `inventory` SET `quantity` = `quantity` - 2 WHERE `id` = ?", { itemId } } });
        QVERIFY(other.startHolding());
        InventoryCheckModel a;
        a.inventory_id = itemId;
        a.virtual_quantity = 12;
        a.actual_quantity = 11;
        QString why;
        QCOMPARE(StockCheck::save(a, previous, &why), StockCheck::CountedMeanwhile);
        QVERIFY(other.committedAfterTheWait());
        QVERIFY(why.contains("其他盘点记录"));
        QCOMPARE(a.id, -1);
        QCOMPARE(quantity(itemId), 10.0);
        QCOMPARE(count("inventory_check"), 2);
        QVERIFY(InventoryCheckModel::lastCheckId(itemId) > previous);
    }

    // A form open while another check of the item is stored is refused with the reason and shown again
    // against that check, keeping the count typed; saved then, the stock is that count.
    void countRebasedOnACheckStoredMeanwhile()
    {
        InventoryCheckForm late;
        late.newCheck(itemId);
        QCOMPARE(late.leVirtualQuantity->text(), QString("12"));
        {
            InventoryCheckForm first;
            first.newCheck(itemId);
            first.leActualQuantity->setText("10");
            first.pbSave->click();
            QCOMPARE(first.result(), int(QDialog::Accepted));
        }
        QCOMPARE(quantity(itemId), 10.0);
        late.leActualQuantity->setText("11");
        DialogAnswer::press("确定");
        late.pbSave->click();
        QVERIFY(DialogAnswer::lastText().contains("其他盘点记录"));
        QCOMPARE(count("inventory_check"), 2);
        QCOMPARE(quantity(itemId), 10.0);
        QCOMPARE(late.leVirtualQuantity->text(), QString("10"));
        QCOMPARE(late.leLastQuantity->text(), QString("10"));
        QCOMPARE(late.leActualQuantity->text(), QString("11"));
        QCOMPARE(late.leDifference->text(), QString("-1"));
        late.pbSave->click();
        QCOMPARE(late.result(), int(QDialog::Accepted));
        QCOMPARE(quantity(itemId), 11.0);
        QCOMPARE(count("inventory_check"), 3);
        QCOMPARE(InventoryCheckModel::lastCheckId(itemId), late.checkId);
    }

    // Only the item's latest check moves its stock: an edit of it by the change of the count, an edit
    // of an older check not at all.
    void editing_data()
    {
        QTest::addColumn<bool>("latest");
        QTest::addColumn<double>("expected");
        QTest::newRow("latest check") << true << 12.0 - 1;
        QTest::newRow("older check") << false << 12.0;
    }
    void editing()
    {
        QFETCH(bool, latest);
        QFETCH(double, expected);
        // The latest check counted 12 (as the books say now).
        const int last = addCheck(itemId, kToday.addDays(-1), 12);
        InventoryCheckForm form;
        form.loadCheck(latest ? last : previous);
        QCOMPARE(form.inventoryId, itemId);
        form.leActualQuantity->setText(latest ? "11" : "8");
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(quantity(itemId), expected);
        QCOMPARE(count("inventory_check"), 2);
        QCOMPARE(stored(latest ? last : previous).at(4), QString(latest ? "11" : "8"));
    }

    // Two items that differ only in bar length: the counted one is the one whose stock changes.
    void itemsDifferingInLength()
    {
        Item longer;
        longer.length = 6.5;
        longer.quantity = 30;
        const int other = addItem(longer);
        InventoryCheckForm form;
        form.newCheck(other);
        QCOMPARE(form.leVirtualQuantity->text(), QString("30"));
        form.leActualQuantity->setText("28");
        form.pbSave->click();
        QCOMPARE(quantity(other), 28.0);
        QCOMPARE(quantity(itemId), 12.0);
        QCOMPARE(InventoryCheckModel(form.checkId).inventory_id, other);
    }

    // Failures store nothing: a check deleted elsewhere while edited, an item deleted while counted.
    void failures()
    {
        InventoryCheckForm edit;
        edit.loadCheck(previous);
        run("DELETE FROM `inventory_check` WHERE `id` = ?", { previous });
        edit.leActualQuantity->setText("5");
        DialogAnswer::press("确定");
        edit.pbSave->click();
        QVERIFY(DialogAnswer::lastText().startsWith("保存盘点记录失败"));
        QCOMPARE(count("inventory_check"), 0);
        QCOMPARE(quantity(itemId), 12.0);

        // A count that differs from the books and one that agrees with them alike.
        for (const char* counted : { "5", "12" }) {
            InventoryCheckForm fresh;
            fresh.newCheck(itemId);
            run("DELETE FROM `inventory` WHERE `id` = ?", { itemId });
            fresh.leActualQuantity->setText(counted);
            DialogAnswer::press("确定");
            fresh.pbSave->click();
            QVERIFY2(DialogAnswer::lastText().startsWith("更新实际库存失败"), counted);
            QCOMPARE(count("inventory_check"), 0);
            QCOMPARE(fresh.checkId, -1);
            QCOMPARE(fresh.result(), int(QDialog::Rejected));
            Item i;
            i.quantity = 12;
            itemId = addItem(i);
        }
    }

    // The history: every check at first although the day box shows today; then one day, keywords
    // (typed literally) or one item, each replacing the last filter.
    void historyFilters_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("new panel: all") << ""
                                        << "" << QStringList { "C", "a'b", "a\\b", "a_b", "百分%", "盘点2" };
        QTest::newRow("previous day") << "prev"
                                      << "" << QStringList { "盘点2" };
        QTest::newRow("next day") << "next"
                                  << "" << QStringList {};
        QTest::newRow("keyword in the code") << "keywords"
                                             << "盘点" << QStringList { "盘点2" };
        QTest::newRow("keyword in the reason") << "keywords"
                                               << "损耗" << QStringList { "a_b" };
        QTest::newRow("keyword in the handler") << "keywords"
                                                << "李" << QStringList { "百分%" };
        QTest::newRow("quote") << "keywords"
                               << "'" << QStringList { "a'b" };
        QTest::newRow("backslash") << "keywords"
                                   << "\\" << QStringList { "a\\b" };
        QTest::newRow("percent") << "keywords"
                                 << "%" << QStringList { "百分%" };
        QTest::newRow("underscore") << "keywords"
                                    << "_" << QStringList { "a_b" };
        QTest::newRow("cleared keywords: all again")
            << "clear"
            << "" << QStringList { "C", "a'b", "a\\b", "a_b", "百分%", "盘点2" };
        QTest::newRow("item") << "item"
                              << "" << QStringList { "C", "盘点2" };
    }
    void historyFilters()
    {
        QFETCH(QString, how);
        QFETCH(QString, value);
        QFETCH(QStringList, codes);
        Item o;
        o.name = "玻璃";
        const int glass = addItem(o);
        addCheck(itemId, kToday.addDays(-1), 11, "盘点2");
        addCheck(glass, kToday.addDays(-30), 1, "a'b");
        addCheck(glass, kToday.addDays(-30), 1, "a\\b");
        addCheck(glass, kToday.addDays(-30), 1, "a_b", "正常库存损耗");
        addCheck(glass, kToday.addDays(-30), 1, "百分%", QString(), "李");
        InventoryCheckPanel panel;
        QCOMPARE(panel.deFrom->date(), kToday);
        if (how == "prev")
            panel.tbPrev->click();
        else if (how == "next")
            panel.tbNext->click();
        else if (how == "keywords")
            panel.leKeywords->setText(value);
        else if (how == "clear") {
            panel.leKeywords->setText("盘点");
            panel.leKeywords->clear();
        } else if (how == "item")
            panel.filterByInventoryId(itemId);
        QCOMPARE(listed(panel.view, 2), codes);
        QCOMPARE(panel.view->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Only the super-user edits and deletes checks, also when the list's commands are called directly.
    // A deleted check leaves the stock it set; an edit tells the panel's owner.
    void historyChanges()
    {
        makeAccount("盘点员");
        {
            InventoryCheckPanel panel;
            QVERIFY(!panel.tbEdit->isEnabled());
            QVERIFY(!panel.tbDel->isEnabled());
            panel.view->selectRow(0);
            DialogAnswer::press("确定");
            panel.view->del();
            QCOMPARE(DialogAnswer::lastText(), QString("只有超级用户可以修改或删除盘点记录"));
            QCOMPARE(count("inventory_check"), 1);
        }
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        InventoryCheckPanel panel;
        QVERIFY(panel.tbEdit->isEnabled());
        DialogAnswer::press("确定");
        panel.tbEdit->click();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择行"));
        QSignalSpy changed(&panel, &InventoryCheckPanel::changed);
        panel.view->selectRow(0);
        DialogAnswer::handleNext<InventoryCheckForm>([](InventoryCheckForm* f) {
            f->leActualQuantity->setText("9");
            f->pbSave->click();
        });
        panel.tbEdit->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(quantity(itemId), 12.0 - 1);
        QCOMPARE(listed(panel.view, 12), QStringList { "9" });
        panel.view->selectRow(0);
        panel.tbDel->click();
        QCOMPARE(count("inventory_check"), 0);
        QCOMPARE(panel.view->model()->rowCount(), 0);
        QCOMPARE(quantity(itemId), 11.0);
    }

    // The form's use-rate history: the item's checks only, eight columns, no controls; one panel.
    void useRateHistory()
    {
        Item o;
        o.name = "玻璃";
        addCheck(addItem(o), kToday, 1, "G");
        addCheck(itemId, kToday.addDays(-1), 11, "盘点2");
        InventoryCheckForm form;
        form.newCheck(itemId);
        form.tbUseRateHistory->click();
        InventoryCheckPanel* history = form.useRateHistoryPanel;
        QVERIFY(history);
        QTRY_VERIFY(history->isVisible());
        QVERIFY(history->isFloating());
        QVERIFY(history->gbFunction->isHidden());
        QCOMPARE(listed(history->view, 2), (QStringList { "C", "盘点2" }));
        QList<int> shown;
        for (int c = 0; c < history->view->model()->columnCount(); ++c)
            if (!history->view->isColumnHidden(c))
                shown << c;
        QCOMPARE(shown, (QList<int> { 3, 4, 5, 6, 13, 14, 15, 17 }));
        history->close();
        form.tbUseRateHistory->click();
        QCOMPARE(form.useRateHistoryPanel, history);
        QTRY_VERIFY(history->isVisible());
    }
};

QTEST_MAIN(TestStockCheck)
#include "tst_stockcheck.moc"
