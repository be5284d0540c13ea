#include "deliverytest.h"
#include "globalparam.h"
#include "lockholder.h"
#include "money.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "orderview.h"
#include "paramlistpanel.h"
#include "paydlg.h"
#include "payform.h"
#include "paymodel.h"
#include "payview.h"
#include "sessionsettings.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QTextStream>
#include <QtTest>

using namespace DeliveryTest;

namespace {
// A second workstation: enters payments of one order through the records, round after round.
int runPayer()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 2;
    // A workstation works at the precisions the firm configured, read when it starts.
    reloadGlobalParameters();
    const QStringList orders = qEnvironmentVariable("PAY_ORDERS").split(',');
    for (int round = 0; round < qEnvironmentVariableIntValue("PAY_ROUNDS"); ++round) {
        for (const QString& order : orders) {
            PayModel pay(-1);
            pay.order_id = order.toInt();
            pay.pay_money = 10.01;
            if (!pay.enter()) {
                qWarning("payment of order %s not entered: %d %s", qPrintable(order), int(pay.saveError()),
                    qPrintable(pay.saveErrorText()));
                return 3;
            }
        }
        // Every other round one of this workstation's payments goes again.
        if (round % 2 == 1) {
            const int id = scalar("SELECT MAX(`id`) FROM `pay`").toInt();
            PayModel last(id);
            last.note = QStringLiteral("改");
            if (!last.save()) {
                qWarning(
                    "payment %d not saved again: %d %s", id, int(last.saveError()), qPrintable(last.saveErrorText()));
                return 4;
            }
        }
    }
    return 0;
}

// A second workstation that saves a line of an order as the lines dock stores its fields: a new amount, given in
// $LINE_MONEY, for the line $LINE_ID. Says its connection's number on its output before it begins; its exit code
// is 0 when the line was saved, 3 when it was refused.
int runLineSaver()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    // The session settings the program pins on its connection: a lock is waited for a few seconds per try.
    if (!TestSupport::openWorkstationDb() || !SessionSettings::apply())
        return 2;
    reloadGlobalParameters();
    QTextStream(stdout) << scalar("SELECT CONNECTION_ID()").toLongLong() << Qt::endl;
    OrderItemModel line(qEnvironmentVariableIntValue("LINE_ID"));
    line.money = qEnvironmentVariable("LINE_MONEY").toDouble();
    QString error;
    return OrderEntrySave::saveLineFields(line, &error) ? 0 : 3;
}

int payCount(int orderId)
{
    return scalar("SELECT COUNT(*) FROM `pay` WHERE `order_id` = ?", { orderId }).toInt();
}
}

// Payments: the records with their order's money, the entry form, the payments dialog and its list,
// the order list's pay command, and two workstations paying at once.
class TestPayments : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // As the program does at start: money at the configured precision (two decimals when unset).
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        clearTables();
        loginAs(UserModel::superUserName());
    }

    void newRecordAndSaves()
    {
        PayModel fresh(-1);
        QCOMPARE(fresh.id, -1);
        QCOMPARE(fresh.pay_date, QDate::currentDate());
        QCOMPARE(fresh.pay_money, 0.0);

        const int order = addOrder("A", 1000, 50);
        PayModel pay(-1);
        pay.order_id = order;
        pay.pay_money = 300;
        pay.payee = "O'Brien";
        pay.note = "两行\n备注";
        QVERIFY(pay.save());
        QVERIFY(pay.id > 0);
        const int id = pay.id;
        QCOMPARE(money(order, "money_get"), 300.0);
        pay.pay_money = 400;
        QVERIFY(pay.save());
        QCOMPARE(pay.id, id);
        QCOMPARE(payCount(order), 1);
        QCOMPARE(money(order, "money_get"), 400.0);
        PayModel loaded(id);
        QCOMPARE(loaded.payee, QString("O'Brien"));
        QCOMPARE(loaded.note, QString("两行\n备注"));

        // Deleted elsewhere: the save reaches no row and says so.
        exec("DELETE FROM `pay` WHERE `id` = ?", { id });
        loaded.pay_money = 1;
        QVERIFY(!loaded.save());
        QCOMPARE(loaded.saveError(), Record::RowMissing);
        QCOMPARE(payCount(order), 0);
        QVERIFY(!PayModel::remove(-1));
    }

    // What is copied from the order is its exact money as stored when the payment goes in.
    void enterCopiesTheOrderExactly()
    {
        const int order = addOrder("QN1", 1234567.89, 0.5);
        PayModel first(-1);
        first.order_id = order;
        first.pay_money = 1000000;
        QVERIFY(first.enter());
        PayModel second(-1);
        second.order_id = order;
        second.pay_money = 0.39;
        QVERIFY(second.enter());
        PayModel stored(second.id);
        QCOMPARE(stored.order_code, QString("QN1"));
        QCOMPARE(stored.customer, QString("张三"));
        QCOMPARE(stored.money_sum, 1234567.89);
        QCOMPARE(stored.money_get, 1000000.0);
        QCOMPARE(qRound64(stored.money_left * 100), qint64(23456700));
        QCOMPARE(money(order, "money_get"), 1000000.39);

        PayModel orphan(-1);
        orphan.order_id = order + 1000;
        orphan.pay_money = 5;
        QVERIFY(!orphan.enter());
        QCOMPARE(orphan.saveError(), Record::RowMissing);
        QCOMPARE(orphan.id, -1);
    }

    // The order's totals are rounded at the money precision the firm configured, and nowhere coarser:
    // at two decimals cents stay exact, payments included.
    void moneyAtTheConfiguredPrecision_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("received");
        QTest::newRow("cents") << 2 << 1234567.89 << 400.40;
        QTest::newRow("tenths") << 1 << 1234567.9 << 400.4;
        QTest::newRow("whole yuan") << 0 << 1234568.0 << 400.0;
    }
    void moneyAtTheConfiguredPrecision()
    {
        QFETCH(int, precision);
        QFETCH(double, sum);
        QFETCH(double, received);
        TestSupport::storeParameter("money_precision", precision);
        reloadGlobalParameters();
        const auto restore = qScopeGuard([] {
            exec("DELETE FROM `parameter` WHERE `pname` = 'money_precision'");
            reloadGlobalParameters();
        });
        const int order = addOrder("A", 1234567.89);
        for (int i = 0; i < 2; ++i) {
            PayModel pay(-1);
            pay.order_id = order;
            pay.pay_money = 200.20;
            QVERIFY(pay.enter());
        }
        QCOMPARE(money(order, "money_get"), received);
        // A payment leaves the order's total to the saves of its lines and costs, which round it.
        QVERIFY(OrderModel::reCalculateMoney(order));
        QCOMPARE(money(order, "money_sum"), sum);
        QCOMPARE(money(order, "money_get"), received);
    }

    // What is left after a payment is stored at the money precision, without the binary remainder of
    // a difference of amounts (1000.3 - 1000.1 - 0.2 is not 0 in floating point).
    void moneyLeftStoredRounded()
    {
        const int order = addOrder("A", 1000.3);
        PayModel first(-1);
        first.order_id = order;
        first.pay_money = 1000.1;
        QVERIFY(first.enter());
        PayModel second(-1);
        second.order_id = order;
        second.pay_money = 0.2;
        QVERIFY(second.enter());
        QVERIFY(scalar("SELECT `money_left` = 0 FROM `pay` WHERE `id` = ?", { second.id }).toBool());
        QVERIFY(scalar("SELECT `money_left` = 0.2 FROM `pay` WHERE `id` = ?", { first.id }).toBool());
    }

    void sums()
    {
        const int order = addOrder("A", 100);
        const int other = addOrder("B", 100);
        QCOMPARE(PayModel::sumPayByOrder(order), 0.0);
        const QList<QPair<double, QString>> rows { { 100, "订金" }, { 50.5, "首付订金款" }, { -20, "尾款" } };
        for (const auto& row : rows)
            exec("INSERT INTO `pay` (`order_id`, `pay_money`, `usage`, `payee`) VALUES (?, ?, ?, '王')",
                { order, row.first, row.second });
        exec("INSERT INTO `pay` (`order_id`, `pay_money`, `usage`) VALUES (?, 999, '订金')", { other });
        QCOMPARE(PayModel::sumPayByOrder(order), 130.5);
        QCOMPARE(PayModel::sumPayByUsage(order), 150.5);
        QCOMPARE(PayModel::sumPayByUsage(order, "订_"), 0.0);
        const QMap<QString, double> payees = PayModel::payList(order);
        QCOMPARE(payees.size(), 1);
        QCOMPARE(payees.value("王"), -20.0);
        QVERIFY(PayModel::payList(order + 1000).isEmpty());
    }

    // Adding, changing and deleting payments of several orders keeps each order's money right.
    void ordersFollowTheirPayments()
    {
        const int a = addOrder("A", 1000, 100);
        const int b = addOrder("B", 500);
        QList<int> ids;
        for (const auto& p : QList<QPair<int, double>> { { a, 300 }, { b, 200 }, { a, 600 }, { b, 300 } }) {
            PayModel pay(-1);
            pay.order_id = p.first;
            pay.pay_money = p.second;
            QVERIFY(pay.enter());
            ids << pay.id;
        }
        QCOMPARE(money(a, "money_get"), 900.0);
        QCOMPARE(money(a, "pay_status"), 1.0);
        QCOMPARE(money(b, "money_get"), 500.0);
        // A payment moved to the other order changes both.
        PayModel moved(ids.at(0));
        moved.order_id = b;
        QVERIFY(moved.save());
        QCOMPARE(money(a, "money_get"), 600.0);
        QCOMPARE(money(b, "money_get"), 800.0);
        QVERIFY(PayModel::remove(ids.at(1)));
        QCOMPARE(money(b, "money_get"), 600.0);
        QVERIFY(!PayModel::remove(ids.at(1)));
    }

    // Two workstations entering and changing payments of the same orders at the same moment.
    void twoWorkstationsPayAtOnce()
    {
        const int a = addOrder("A", 10000);
        const int b = addOrder("B", 20000, 100);
        const int rounds = 20;
        QList<QProcess*> payers;
        for (int w = 0; w < 2; ++w)
            payers += TestSupport::startWorkstations(1, "PAY_WORKER",
                { { "PAY_ORDERS", w == 0 ? QString("%1,%2").arg(a).arg(b) : QString("%1,%2").arg(b).arg(a) },
                    { "PAY_ROUNDS", QString::number(rounds) } },
                this);
        for (QProcess* p : payers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        for (int order : { a, b }) {
            QCOMPARE(payCount(order), 2 * rounds);
            QCOMPARE(qRound64(money(order, "money_get") * 100), qint64(2 * rounds * 1001));
        }
        // Each payment copied the money received before it: no two saw the same.
        QCOMPARE(
            scalar("SELECT COUNT(DISTINCT `money_get`) FROM `pay` WHERE `order_id` = ?", { a }).toInt(), 2 * rounds);
        QCOMPARE(money(b, "pay_status"), 0.02);
    }

    // A payment entered into an order, or moved to it, while another workstation removes that order: the
    // payment holds the order first, so it waits for the removal and is refused, and no payment is left
    // under the removed order; a payment that did not wait would be stored under it.
    void paymentAgainstItsOrdersRemoval_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("payment entered") << false;
        QTest::newRow("payment moved to the order") << true;
    }
    void paymentAgainstItsOrdersRemoval()
    {
        QFETCH(bool, moved);
        const int kept = addOrder("A", 1000);
        const int removed = addOrder("B", 1000);
        PayModel pay(-1);
        pay.order_id = kept;
        pay.pay_money = 100;
        if (moved)
            QVERIFY(pay.enter());
        // The other workstation's removal commits once the payment here waits for a lock.
        LockHolder removal;
        QVERIFY(removal.changeOnceWaitedFor(QString("DELETE FROM `order` WHERE `id` = %1").arg(removed),
            scalar("SELECT CONNECTION_ID()").toLongLong()));
        pay.order_id = removed;
        const bool stored = moved ? pay.save() : pay.enter();
        removal.finish();
        QVERIFY(!stored);
        QCOMPARE(pay.saveError(), Record::RowMissing);
        QCOMPARE(payCount(removed), 0);
        QCOMPARE(payCount(kept), moved ? 1 : 0);
        QCOMPARE(money(kept, "money_get"), moved ? 100.0 : 0.0);
    }

    // A line of the order is held by another workstation, and a line save of the same order waits for it while it
    // holds the order: a payment of that order (entered, changed, removed, or the order's discount set in the
    // payments window) needs neither the line nor anything the line save changes, so it goes through while both
    // still wait, and once they are let go the order's money holds every line and payment.
    void paymentBesideAHeldLineSave_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("cut");
        QTest::newRow("payment entered") << "entered" << 100.0 << 0.0;
        QTest::newRow("payment changed") << "changed" << 150.0 << 0.0;
        QTest::newRow("payment removed") << "removed" << 0.0 << 0.0;
        QTest::newRow("discount") << "discount" << 100.0 << 50.0;
    }
    void paymentBesideAHeldLineSave()
    {
        QFETCH(QString, road);
        QFETCH(double, paid);
        QFETCH(double, cut);
        const int order = addOrder("A", 1000);
        const int line = scalar("SELECT `id` FROM `order_item` WHERE `order_id` = ?", { order }).toInt();
        PayModel pay(-1);
        pay.order_id = order;
        pay.pay_money = 100;
        if (road != "entered")
            QVERIFY(pay.enter());
        LockHolder held;
        QVERIFY(held.hold(QString("SELECT `id` FROM `order_item` WHERE `id` = %1 FOR UPDATE").arg(line), -1, false));
        QProcess* saver = TestSupport::startWorkstations(1, "LINE_SAVER",
            { { "LINE_ID", QString::number(line) }, { "LINE_MONEY", "1200" } }, this, QProcess::SeparateChannels)
                              .constFirst();
        QVERIFY(saver->waitForReadyRead(120000));
        const qlonglong saving = QString::fromUtf8(saver->readLine()).trimmed().toLongLong();
        QVERIFY(saving > 0);
        // The line save holds the order and waits for the line.
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::waitingStatement(QSqlDatabase::database(), saving) >= 0, 120000);

        if (road == "entered") {
            QVERIFY2(pay.enter(), qPrintable(pay.saveErrorText()));
            QCOMPARE(pay.money_left, 900.0);
        } else if (road == "changed") {
            pay.pay_money = 150;
            QVERIFY2(pay.save(), qPrintable(pay.saveErrorText()));
        } else if (road == "removed") {
            QVERIFY(PayModel::remove(pay.id));
        } else {
            QVERIFY(OrderModel::setMoneyCut(order, cut));
        }
        // Still held: the line is as it was, and the line save has not ended.
        QCOMPARE(scalar("SELECT `money` FROM `order_item` WHERE `id` = ?", { line }).toDouble(), 1000.0);
        QCOMPARE(money(order, "money_get"), paid);
        QCOMPARE(money(order, "money_cut"), cut);
        QCOMPARE(money(order, "pay_status"), OrderModel::payProgress(paid, 1000, cut));

        held.finish();
        QVERIFY(saver->waitForFinished(120000));
        // Saved once the line was let go, or refused when the other workstation held it too long: either way the
        // order's money is its lines' and its payments'.
        QVERIFY2(saver->exitCode() == 0 || saver->exitCode() == 3, qPrintable(QString::number(saver->exitCode())));
        const double lines = scalar("SELECT SUM(`money`) FROM `order_item` WHERE `order_id` = ?", { order }).toDouble();
        QCOMPARE(lines, saver->exitCode() == 0 ? 1200.0 : 1000.0);
        QCOMPARE(money(order, "money_sum"), lines);
        QCOMPARE(money(order, "money_get"), paid);
        QCOMPARE(money(order, "pay_status"), OrderModel::payProgress(paid, lines, cut));
    }

    void formProposesAndRefuses()
    {
        const int order = addOrder("A", 1000, 50);
        exec("UPDATE `order` SET `money_get` = 300 WHERE `id` = ?", { order });
        exec("INSERT INTO `param_list` (`key_name`, `value_name`) VALUES ('payee', '王'), ('payee', '李'), "
             "('usage', '订金'), ('method', '现金')");
        {
            PayForm form;
            form.setOrder(order);
            QCOMPARE(form.leMoneyLeft->text(), QString("650.00"));
            QCOMPARE(form.lePayMoney->text(), QString("650.00"));
            // Nobody chose a payee or a use yet: the form shows none.
            QCOMPARE(form.cbPayee->currentText(), QString());
            QCOMPARE(form.cbUsage->currentText(), QString());
            form.cbPayee->setCurrentIndex(form.cbPayee->findText("王"));
            form.cbUsage->setCurrentIndex(form.cbUsage->findText("订金"));
            form.lePayMoney->setText("200");
            QTest::mouseClick(form.pbOk, Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            PayModel stored(scalar("SELECT MAX(`id`) FROM `pay`").toInt());
            QCOMPARE(stored.pay_money, 200.0);
            QCOMPARE(stored.money_left, 450.0);
            QCOMPARE(stored.payee, QString("王"));
            QCOMPARE(stored.usage, QString("订金"));
        }
        const int before = payCount(order);
        {
            PayForm form;
            form.setOrder(order);
            form.lePayMoney->setText("   ");
            DialogAnswer::press("确定");
            QTest::mouseClick(form.pbOk, Qt::LeftButton);
            QCOMPARE(DialogAnswer::lastText(), QString("请填写金额 "));
            // Text the number field cannot take whole is marked and said, not stored as 0 or as another
            // number: a lone sign, a number in exponent form, a decimal below the cent.
            for (const QString& typed : { QString("-"), QString("1e3"), QString("12.345") }) {
                form.lePayMoney->setText(typed);
                form.lePayMoney->setStyleSheet(QString());
                DialogAnswer::press("确定");
                QTest::mouseClick(form.pbOk, Qt::LeftButton);
                // Named by its field, with what it takes: a number with two decimals at most.
                QCOMPARE(DialogAnswer::lastText(), "“本次付款 (元)”只能是最多2位小数的数:" + typed);
                QVERIFY(!form.lePayMoney->styleSheet().isEmpty());
                QVERIFY(form.isVisible() || form.result() != QDialog::Accepted);
            }
        }
        {
            PayForm form;
            form.lePayMoney->setText("10");
            DialogAnswer::press("确定");
            QTest::mouseClick(form.pbOk, Qt::LeftButton);
            QCOMPARE(DialogAnswer::lastText(), QString("请填写金额 "));
        }
        QCOMPARE(payCount(order), before);
        {
            PayForm form;
            form.setOrder(order);
            form.show();
            QTest::mouseClick(form.pbClose, Qt::LeftButton);
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Rejected));
        }
    }

    // The amount as a Chinese input method commits it into 本次付款: full-width digits and comma read as the
    // plain number, a comma slipped for a point is refused naming the field, and nothing is stored for it.
    void amountCommittedByAnInputMethod_data()
    {
        QTest::addColumn<QString>("typed");
        // The amount stored; 0 where the form refuses it.
        QTest::addColumn<double>("stored");
        QTest::newRow("full-width digits") << "５０００" << 5000.0;
        QTest::newRow("full-width thousands comma and point") << "５，０００．５" << 5000.5;
        QTest::newRow("with the unit the field names") << "５０００元" << 5000.0;
        QTest::newRow("comma for a point") << "５０，５" << 0.0;
    }
    void amountCommittedByAnInputMethod()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        const int order = addOrder("IM", 10000);
        const int before = payCount(order);
        PayForm form;
        form.setOrder(order);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.lePayMoney->setFocus();
        QTRY_VERIFY(form.lePayMoney->hasFocus());
        form.lePayMoney->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(form.lePayMoney, &commit);
        QCOMPARE(form.lePayMoney->text(), typed);
        if (stored == 0)
            DialogAnswer::press("确定");
        QTest::mouseClick(form.pbOk, Qt::LeftButton);
        if (stored == 0) {
            QCOMPARE(DialogAnswer::lastText(), "“本次付款 (元)”只能是最多2位小数的数:" + typed);
            QCOMPARE(payCount(order), before);
            return;
        }
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(payCount(order), before + 1);
        PayModel payment(scalar("SELECT MAX(`id`) FROM `pay`").toInt());
        QCOMPARE(payment.pay_money, stored);
        QCOMPARE(money(order, "money_get"), stored);
    }

    // Each list button opens the lookup list of its own field, and the field then offers that list.
    void eachPickerOpensItsList_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("usage") << "tbUsage"
                               << "cbUsage"
                               << "usage"
                               << "付款用途列表";
        QTest::newRow("method") << "tbMethod"
                                << "cbMethod"
                                << "method"
                                << "付款方式列表";
        QTest::newRow("payee") << "tbPayee"
                               << "cbPayee"
                               << "payee"
                               << "收款人列表";
    }
    void eachPickerOpensItsList()
    {
        QFETCH(QString, button);
        QFETCH(QString, combo);
        QFETCH(QString, key);
        QFETCH(QString, title);
        exec("INSERT INTO `param_list` (`key_name`, `value_name`) VALUES (?, '甲'), (?, '乙'), ('note', '别的')",
            { key, key });
        PayForm form;
        QString shown;
        DialogAnswer::handleNext<ParamListPanel>([&shown](ParamListPanel* panel) {
            shown = panel->windowTitle();
            panel->reject();
        });
        QTest::mouseClick(form.findChild<QToolButton*>(button), Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(shown, title);
        auto* field = form.findChild<QComboBox*>(combo);
        QStringList offered;
        for (int i = 0; i < field->count(); ++i)
            offered << field->itemText(i);
        QStringList expected;
        QSqlQuery listed;
        listed.prepare("SELECT `value_name` FROM `param_list` WHERE `key_name` = ?");
        listed.addBindValue(key);
        QVERIFY(listed.exec());
        while (listed.next())
            expected << listed.value(0).toString();
        QVERIFY(expected.contains("甲") && expected.contains("乙") && !expected.contains("别的"));
        offered.sort();
        expected.sort();
        QCOMPARE(offered, expected);
        exec("DELETE FROM `param_list` WHERE `value_name` IN ('甲', '乙', '别的')");
    }

    void pickerClosedWithoutChoiceKeepsTheTypedText()
    {
        exec("INSERT INTO `param_list` (`key_name`, `value_name`) VALUES ('payee', '王'), ('payee', '李')");
        PayForm form;
        form.cbPayee->setEditText("赵六");
        DialogAnswer::handleNext<ParamListPanel>([](ParamListPanel* panel) { panel->reject(); });
        QTest::mouseClick(form.tbPayee, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(form.cbPayee->currentText(), QString("赵六"));
        QCOMPARE(form.cbPayee->count(), 2);
    }

    void paidUpRule_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("status");
        QTest::newRow("0.4 left") << 999.6 << "已付清";
        QTest::newRow("0.5 left") << 999.5 << "未付清";
        QTest::newRow("0.5 over") << 1000.5 << "已付清";
        QTest::newRow("0.6 over") << 1000.6 << "未付清";
        QTest::newRow("3 over") << 1003.0 << "未付清";
    }
    void paidUpRule()
    {
        QFETCH(double, paid);
        QFETCH(QString, status);
        const int order = addOrder("A", 1234567.89);
        const int other = addOrder("B", 10);
        exec("INSERT INTO `pay` (`order_id`, `pay_money`) VALUES (?, ?)", { order, 1234567.89 - 1000 + paid });
        OrderModel::reCalculateMoney(order);
        PayDlg dialog;
        dialog.populate(order);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(dialog.leMoneySum->text(), QString("1234567.89"));
        QCOMPARE(dialog.lStatus->text(), status);
        QCOMPARE(dialog.windowTitle(), "客户付款  --" + status);
        QCOMPARE(dialog.view->model()->rowCount(), 1);
        // The next order gets its own status, not the last one's.
        dialog.populate(other);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(dialog.leMoneyLeft->text(), QString("10.00"));
        QCOMPARE(dialog.lStatus->text(), QString("未付清"));
        QCOMPARE(dialog.view->model()->rowCount(), 0);
    }

    void discountReplacesTheOldOne()
    {
        const int order = addOrder("A", 1000);
        exec("INSERT INTO `pay` (`order_id`, `pay_money`) VALUES (?, 950)", { order });
        OrderModel::reCalculateMoney(order);
        PayDlg dialog;
        dialog.populate(order);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(dialog.lStatus->text(), QString("未付清"));
        dialog.leMoneyCutInput->setText("20");
        QTest::mouseClick(dialog.pbMoneyCut, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(money(order, "money_cut"), 20.0);
        dialog.leMoneyCutInput->setText("50");
        QTest::mouseClick(dialog.pbMoneyCut, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(money(order, "money_cut"), 50.0);
        QCOMPARE(money(order, "pay_status"), 1.0);
        QVERIFY(dialog.leMoneyCutInput->text().isEmpty());
        QCOMPARE(dialog.leMoneyLeft->text(), QString("0.00"));
        QCOMPARE(dialog.lStatus->text(), QString("已付清"));
        QCOMPARE(dialog.windowTitle(), QString("客户付款  --已付清"));
        // Letters are no discount: the field is marked and nothing changes.
        dialog.leMoneyCutInput->setText("abc");
        DialogAnswer::press("确定");
        QTest::mouseClick(dialog.pbMoneyCut, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(DialogAnswer::lastText(), QString("“输入优惠金额”只能是最多2位小数的数:abc"));
        QCOMPARE(money(order, "money_cut"), 50.0);
        QVERIFY(!dialog.leMoneyCutInput->styleSheet().isEmpty());
        dialog.leMoneyCutInput->clear();
        QTest::mouseClick(dialog.pbMoneyCut, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(money(order, "money_cut"), 0.0);
    }

    void addEditAndDeleteInTheDialog()
    {
        const int order = addOrder("A", 1000);
        PayDlg dialog;
        dialog.populate(order);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        DialogAnswer::handleNext<PayForm>([](PayForm* form) {
            form->lePayMoney->setText("400");
            QTest::mouseClick(form->pbOk, Qt::LeftButton);
        });
        QTest::mouseClick(dialog.pbAdd, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(money(order, "money_get"), 400.0);
        QCOMPARE(dialog.leMoneyGet->text(), QString("400.00"));
        QCOMPARE(dialog.view->model()->rowCount(), 1);

        // An edit in place goes in with the order's recompute, and the dialog follows.
        QSqlTableModel* model = dialog.view->tableModel();
        QVERIFY(model->setData(model->index(0, PayModel::ColPayMoney), 1000.0));
        QVERIFY(model->submit());
        QCOMPARE(money(order, "money_get"), 1000.0);
        QTRY_COMPARE(dialog.lStatus->text(), QString("已付清"));
        QCOMPARE(dialog.leMoneyLeft->text(), QString("0.00"));

        // An edit of a payment deleted elsewhere fails and is reported.
        const int id = model->index(0, PayModel::ColId).data().toInt();
        exec("DELETE FROM `pay` WHERE `id` = ?", { id });
        DialogAnswer::press("确定");
        QVERIFY(model->setData(model->index(0, PayModel::ColPayMoney), 5.0));
        QVERIFY(!model->submit());
        QVERIFY(DialogAnswer::lastText().contains("已被其他用户删除"));
        QCOMPARE(payCount(order), 0);
    }

    void deleteChecksThePrivilege()
    {
        const int order = addOrder("A", 1000);
        for (double amount : { 100.0, 200.0, 300.0 }) {
            PayModel pay(-1);
            pay.order_id = order;
            pay.pay_money = amount;
            QVERIFY(pay.enter());
        }
        PayDlg dialog;
        dialog.populate(order);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        dialog.view->selectRow(0);
        dialog.view->selectionModel()->select(
            dialog.view->model()->index(1, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        addAccount("clerk", { "右键菜单->追加产品" });
        loginAs("clerk");
        DialogAnswer::press("确定");
        QTest::mouseClick(dialog.tbDel, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(DialogAnswer::lastText(), QString("您没有删除付款记录的权限"));
        QCOMPARE(payCount(order), 3);

        loginAs(UserModel::superUserName());
        DialogAnswer::press("是(Y)");
        QTest::mouseClick(dialog.tbDel, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(DialogAnswer::lastText(), QString("您确定要删除2行吗"));
        QCOMPARE(payCount(order), 1);
        QCOMPARE(money(order, "money_get"), 300.0);
        QCOMPARE(dialog.leMoneyGet->text(), QString("300.00"));
        QCOMPARE(dialog.view->model()->rowCount(), 1);

        dialog.view->clearSelection();
        DialogAnswer::press("确定");
        QTest::mouseClick(dialog.tbDel, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        QCOMPARE(DialogAnswer::lastText(), QString("请现在要删除的行"));
    }

    void orderListOpensOneDialogFollowingTheSelection()
    {
        const int a = addOrder("A", 100);
        const int b = addOrder("B", 200);
        OrderView orders;
        PayDlg::attachTo(&orders);
        orders.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(orders.model()));
        orders.setCurrentIndex(orders.model()->index(0, 1));
        QVERIFY(orders.actionPay->isEnabled());
        orders.actionPay->trigger();
        auto* dialog = orders.findChild<PayDlg*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(TestSupport::waitForList(dialog->view->model()));
        QCOMPARE(dialog->orderId(), a);
        orders.setCurrentIndex(orders.model()->index(1, 1));
        QVERIFY(TestSupport::waitForList(dialog->view->model()));
        QCOMPARE(dialog->orderId(), b);
        QCOMPARE(dialog->leMoneySum->text(), QString("200.00"));
        orders.actionPay->trigger();
        QCOMPARE(orders.findChildren<PayDlg*>().size(), 1);

        addAccount("viewer", {});
        loginAs("viewer");
        DialogAnswer::press("确定");
        orders.actionPay->trigger();
        QCOMPARE(DialogAnswer::lastText(), QString("您没有登记客户付款的权限"));
    }

    // The payment list fits its money columns to their text: a large debt is shown whole, not cut.
    void moneyColumnsShowWhole()
    {
        const int order = addOrder("A", 1234567.49);
        exec("INSERT INTO `pay` (`order_id`, `order_code`, `money_sum`, `money_get`, `pay_money`, `money_left`) "
             "VALUES (?, 'A', 1234567.49, 1426.59, 1426.59, -1233140.9)",
            { order });
        PayDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.populate(order);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        PayView* view = dialog.view;
        QCOMPARE(view->model()->rowCount(), 1);
        for (const char* field : { "money_sum", "money_get", "pay_money", "money_left" }) {
            const int column = view->tableModel()->fieldIndex(QLatin1String(field));
            QVERIFY(column >= 0);
            const QModelIndex cell = view->model()->index(0, column);
            const QString shown = TestSupport::shownText(view, cell);
            QCOMPARE(shown, Money::text(cell.data().toDouble()));
            QVERIFY2(view->columnWidth(column) > view->fontMetrics().horizontalAdvance(shown), field);
        }
    }

    // The payment list fits its columns to the rows on screen, not to every row it read: a wide note further
    // down widens its column once it is scrolled into view, and what is on screen is whole all along.
    void columnsFitRowsOnScreen()
    {
        const int order = addOrder("B", 100);
        exec("INSERT INTO `pay` (`order_id`, `order_code`, `pay_money`, `pay_date`, `note`) WITH RECURSIVE `n` (`i`) "
             "AS (SELECT 1 UNION ALL SELECT `i` + 1 FROM `n` WHERE `i` < 200) SELECT ?, 'B', 1, '2024-03-05', '付' "
             "FROM `n`",
            { order });
        const QString wideNote = QStringLiteral("尾款由客户的开户银行分三次转入公司账户，余款在安装验收以后结清");
        exec("UPDATE `pay` SET `note` = ? WHERE `order_id` = ? ORDER BY `id` DESC LIMIT 1", { wideNote, order });
        PayDlg dialog;
        dialog.resize(800, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.populate(order);
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
        PayView* view = dialog.view;
        QCOMPARE(view->model()->rowCount(), 200);
        const int column = view->tableModel()->fieldIndex(QStringLiteral("note"));
        const QModelIndexList found
            = view->model()->match(view->model()->index(0, column), Qt::DisplayRole, wideNote, 1, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        const QModelIndex wide = found.first();
        QVERIFY(view->rowAt(view->viewport()->height() - 1) < wide.row());
        QString why;
        QVERIFY2(TestSupport::wholeOnScreen(*view, &why), qPrintable(why));
        QVERIFY(view->columnWidth(column) < view->sizeHintForIndex(wide).width());

        // The list lays its rows out when the events of its reading are handled.
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
        view->scrollTo(wide);
        const int top = view->rowViewportPosition(wide.row());
        QVERIFY(top >= 0 && top < view->viewport()->height());
        QVERIFY(view->columnWidth(column) >= view->sizeHintForIndex(wide).width());
        QVERIFY2(TestSupport::wholeOnScreen(*view, &why), qPrintable(why));
    }

    void moneyTexts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("large") << 1234567.89 << "1234567.89";
        QTest::newRow("whole") << 30.0 << "30.00";
        QTest::newRow("negative") << -3.5 << "-3.50";
        QTest::newRow("almost nothing") << -0.001 << "0.00";
        // Ties go up: 2.675 is stored a hair below its tie and is still the 2.68 the books hold.
        QTest::newRow("tie stored below") << 2.675 << "2.68";
        QTest::newRow("tie") << 0.125 << "0.13";
    }
    void moneyTexts()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(Money::text(amount), text);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("PAY_WORKER"))
        return runPayer();
    if (qEnvironmentVariableIsSet("LINE_SAVER"))
        return runLineSaver();
    QApplication app(argc, argv);
    TestPayments test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_payments.moc"
