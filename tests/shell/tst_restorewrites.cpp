// What a workstation saves while a restore runs on another: every road that changes data is refused with the
// restore's reason, through the window a clerk uses, and nothing reaches the tables; and every statement that
// changes data reaches the server through the db layer's one door, whatever road sends it.

#include "bankcardmodel.h"
#include "dbtools.h"
#include "designrow.h"
#include "globalparam.h"
#include "lineprintcount.h"
#include "makegivedlg.h"
#include "makelogmodel.h"
#include "ordermodel.h"
#include "orderview.h"
#include "paydlg.h"
#include "payform.h"
#include "paymodel.h"
#include "payview.h"
#include "piclistmodel.h"
#include "recordsql.h"
#include "rowtest.h"
#include "saleview.h"
#include "stepitemview.h"
#include "systemparamdlg.h"
#include "testsupport.h"
#include "usermodel.h"
#include "workerdlg.h"
#include "workermodel.h"
#include "xlabel.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

using RowTest::exec;
using RowTest::insert;
using RowTest::scalar;

namespace {

// The tables the roads below write.
const QStringList kTables { "order", "order_item", "pay", "sale", "step_item", "make_log", "design", "pic_list",
    "bank_card", "worker", "xlabel", "parameter" };

// What the tables hold, as the server sums them.
QStringList checksums()
{
    QStringList out;
    QSqlQuery q;
    QStringList quoted;
    for (const QString& t : kTables)
        quoted << "`" + t + "`";
    if (q.exec("CHECKSUM TABLE " + quoted.join(", ")))
        while (q.next())
            out << q.value(0).toString() + "=" + q.value(1).toString();
    return out;
}

// The statements that change data this program's connection has sent, as the server counted them.
qlonglong serverChanges()
{
    QSqlQuery q;
    if (!q.exec("SELECT SUM(`VARIABLE_VALUE`) FROM information_schema.`SESSION_STATUS` WHERE `VARIABLE_NAME` IN "
                "('COM_INSERT', 'COM_INSERT_SELECT', 'COM_UPDATE', 'COM_UPDATE_MULTI', 'COM_DELETE', "
                "'COM_DELETE_MULTI', 'COM_REPLACE', 'COM_REPLACE_SELECT', 'COM_TRUNCATE', 'COM_LOAD', "
                "'COM_CREATE_TABLE', 'COM_ALTER_TABLE', 'COM_DROP_TABLE', 'COM_RENAME_TABLE')")
        || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// The rows one road works on, made afresh for each.
struct Rows {
    int order = -1;
    int line = -1;
    int pay = -1;
    int step = -1;
    int log = -1;
    int design = -1;
    int picture = -1;
    int card = -1;
    int worker = -1;
};

Rows makeRows()
{
    for (const char* t : { "order", "order_item", "pay", "sale", "step_item", "make_log", "design", "pic_list",
             "bank_card", "worker", "xlabel" })
        exec(QString("DELETE FROM `%1`").arg(t));
    Rows r;
    r.order = insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, `money_cut`, "
                     "`pay_status`, `process_status`, `user`) VALUES ('D-1', '张三', ?, 1000, 100, 0, 0, 0, ?)",
        { QDate::currentDate(), UserModel::superUserName() });
    r.line = insert("INSERT INTO `order_item` (`order_id`, `name`, `money`) VALUES (?, '门', 1000)", { r.order });
    r.pay = insert("INSERT INTO `pay` (`order_id`, `order_code`, `money_sum`, `pay_money`, `pay_date`) "
                   "VALUES (?, 'D-1', 1000, 100, '2024-03-05')",
        { r.order });
    r.step = insert("INSERT INTO `step_item` (`order_item_id`, `name`, `order_code`, `customer`, `status`, "
                    "`finish_flag`) VALUES (?, '切割', 'D-1', '张三', '', 0)",
        { r.line });
    r.log = insert("INSERT INTO `make_log` (`step`, `assign_date`, `priority`, `step_item_id`) "
                   "VALUES ('切割', '2024-03-05', 1, ?)",
        { r.step });
    r.design = insert("INSERT INTO `design` (`name`, `script`) VALUES ('推拉窗', 'a = 1;')");
    r.picture = insert("INSERT INTO `pic_list` (`name`) VALUES ('图一')");
    r.card = insert("INSERT INTO `bank_card` (`bank_name`, `card_num`) VALUES ('工行', '6222')");
    r.worker = insert("INSERT INTO `worker` (`name`) VALUES ('李四')");
    insert("INSERT INTO `sale` (`code`, `customer`, `order_date`, `money_sum`) VALUES ('S-1', '张三', ?, 80)",
        { QDate::currentDate() });
    return r;
}

// One road that changes data, driven as a clerk drives it: refused says whether the restore's refusal is expected
// (its window then shows a message, answered here). What the road showed is returned: the message's text, or for a
// record road the reason the road returns; empty when it stored.
using Road = std::function<QString(const Rows& rows, bool refused)>;

// A record road: the reason it returns when it did not store.
QString reasonOf(bool stored)
{
    return stored ? QString() : RecordSql::failureText();
}

// Runs act with a script that presses the buttons named (a question's answer first), then, when the road is to be
// refused, the message's 确定; gives the message's text (empty when it stored).
QString answered(QStringList buttons, bool refused, const std::function<void()>& act)
{
    if (refused)
        buttons << "确定";
    DialogScript dialogs;
    for (const QString& b : std::as_const(buttons))
        dialogs.press(b);
    act();
    if (!dialogs.finish())
        return QStringLiteral("<dialogs did not come as expected: %1>").arg(dialogs.seenClasses().join(", "));
    return refused ? dialogs.lastText() : QString();
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["order list: 财务确认"] = [](const Rows& rows, bool refused) {
        OrderView view;
        view.filterByDate(QDate::currentDate());
        if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1)
            return QStringLiteral("<no order shown>");
        view.selectRow(0);
        Q_UNUSED(rows);
        return answered({ "是(Y)" }, refused, [&] { view.confirmPay(); });
    };
    r["order: 工作备注"]
        = [](const Rows& rows, bool) { return reasonOf(OrderModel::setDescription(rows.order, "加急")); };
    r["payment form: 付款"] = [](const Rows& rows, bool refused) {
        PayForm form;
        form.setOrder(rows.order);
        form.lePayMoney->setText("200");
        return answered({}, refused, [&] { QTest::mouseClick(form.pbOk, Qt::LeftButton); });
    };
    r["payment window: 优惠"] = [](const Rows& rows, bool refused) {
        PayDlg dialog;
        dialog.populate(rows.order);
        dialog.leMoneyCutInput->setText("20");
        return answered({}, refused, [&] { QTest::mouseClick(dialog.pbMoneyCut, Qt::LeftButton); });
    };
    r["payment window: 删除付款"] = [](const Rows& rows, bool refused) {
        PayDlg dialog;
        dialog.populate(rows.order);
        dialog.view->selectRow(0);
        return answered({ "是(Y)" }, refused, [&] { QTest::mouseClick(dialog.tbDel, Qt::LeftButton); });
    };
    r["sale list: 删除"] = [](const Rows&, bool refused) {
        SaleView view;
        view.filterByDate(QDate::currentDate());
        if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1)
            return QStringLiteral("<no sale shown>");
        view.selectRow(0);
        return answered({ "是(Y)" }, refused, [&] { view.del(); });
    };
    r["step list: 完成"] = [](const Rows& rows, bool refused) {
        StepItemView list;
        list.showStepItems(rows.line);
        if (list.model()->rowCount() < 1)
            return QStringLiteral("<no step shown>");
        list.setCurrentIndex(list.model()->index(0, 5));
        return answered({}, refused, [&] { list.setFinished(); });
    };
    r["batch assignment: 保存"] = [](const Rows& rows, bool refused) {
        MakeGiveDlg dlg;
        dlg.show();
        if (!dlg.setCurrentStep("切割"))
            return QStringLiteral("<step refused>");
        dlg.addStepItems({ rows.step });
        if (dlg.twFrom->topLevelItemCount() != 1)
            return QStringLiteral("<step not listed>");
        dlg.twFrom->topLevelItem(0)->setSelected(true);
        DialogScript pick;
        pick.then<WorkerDlg>([](WorkerDlg* workers) {
            const QModelIndex cell = workers->view->model()->index(0, 1);
            workers->view->setCurrentIndex(cell);
            emit workers->view->doubleClicked(cell);
        });
        dlg.tbGive->click();
        if (!pick.finish() || dlg.twTo->topLevelItemCount() != 1)
            return QStringLiteral("<no worker given>");
        return answered({}, refused, [&] { dlg.pbSave->click(); });
    };
    r["caption: 重命名"] = [](const Rows&, bool refused) {
        XLabel label;
        label.setObjectName("lbRoad");
        DialogScript dialogs;
        dialogs.then<QInputDialog>([](QInputDialog* d) {
            d->setTextValue("新名称");
            d->accept();
        });
        if (refused)
            dialogs.press("确定");
        label.reName();
        if (!dialogs.finish())
            return QStringLiteral("<dialogs did not come as expected>");
        return refused ? dialogs.lastText() : QString();
    };
    r["system parameters: 金额精度"] = [](const Rows&, bool refused) {
        SystemParamDlg dlg;
        auto* box = dlg.findChild<QComboBox*>("cbMoneyPrecision");
        if (!box)
            return QStringLiteral("<no precision box>");
        const int next = (box->currentIndex() + 1) % box->count();
        const QString shown = answered({}, refused, [&] { box->setCurrentIndex(next); });
        dlg.reject();
        return shown;
    };
    r["workers: 删除"] = [](const Rows& rows, bool) { return reasonOf(WorkerModel::remove(rows.worker)); };
    r["print count"]
        = [](const Rows& rows, bool) { return reasonOf(LinePrintCount::record("生产单", "`id` = ?", { rows.line })); };
    r["design: 公式"] = [](const Rows& rows, bool) {
        DesignRow row;
        row.load(rows.design);
        row.script = "a = 2;";
        return reasonOf(row.saveScripts());
    };
    r["picture library"] = [](const Rows& rows, bool) {
        PicListModel picture(rows.picture);
        picture.name = "图二";
        return reasonOf(picture.save());
    };
    r["bank card: 删除"] = [](const Rows& rows, bool) { return reasonOf(BankCardModel::remove(rows.card)); };
    r["work log: 备注"]
        = [](const Rows& rows, bool) { return reasonOf(MakeLogModel::writeCell(rows.log, "note", "明天做")); };
    return r;
}

} // namespace

class TestRestoreWrites : public QObject {
    Q_OBJECT

    // The restore's lock, as a restore on another workstation holds it for as long as it runs.
    QSqlDatabase restore;

    bool holdRestoreLock(const QString& lockName)
    {
        QSqlQuery lock(restore);
        lock.prepare("SELECT GET_LOCK(?, 0)");
        lock.addBindValue(lockName);
        return lock.exec() && lock.next() && lock.value(0).toInt() == 1;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        reloadGlobalParameters();
        restore = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "restore");
        QVERIFY(restore.open());
    }
    void cleanupTestCase()
    {
        restore.close();
        restore = QSqlDatabase();
        QSqlDatabase::removeDatabase("restore");
        TestDb::tearDown();
    }
    void cleanup()
    {
        QVERIFY(DialogAnswer::settled());
        const QString database = QSqlDatabase::database().databaseName();
        for (const QString& lock : { restoreLockName(database), restoreCleanupLockName(database) })
            QSqlQuery(restore).exec("DO RELEASE_LOCK('" + lock + "')");
    }

    void roads_data()
    {
        QTest::addColumn<QString>("road");
        for (const QString& name : roads().keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    // A restore runs: each road is refused, its window says the restore's reason, and nothing reaches the tables.
    void everyRoadIsRefusedDuringARestore_data() { roads_data(); }
    void everyRoadIsRefusedDuringARestore()
    {
        QFETCH(QString, road);
        const Rows rows = makeRows();
        QVERIFY(holdRestoreLock(restoreLockName(QSqlDatabase::database().databaseName())));
        const QStringList before = checksums();
        const qlonglong serverBefore = serverChanges();
        const qlonglong sentBefore = RecordSql::changesSent();
        const QString shown = roads().value(road)(rows, true);
        QVERIFY2(shown.contains(restoreRunningText()), qPrintable(shown));
        QCOMPARE(checksums(), before);
        // Whatever reached the server went through the door (and was rolled back at its commit).
        QCOMPARE(serverChanges() - serverBefore, RecordSql::changesSent() - sentBefore);
    }

    // No restore runs: each road stores, and every statement of it that changes data went out through the door: a
    // road that sends one another way is a road that a restore's check does not see.
    void everyRoadGoesThroughTheDoor_data() { roads_data(); }
    void everyRoadGoesThroughTheDoor()
    {
        QFETCH(QString, road);
        const Rows rows = makeRows();
        const QStringList before = checksums();
        const qlonglong serverBefore = serverChanges();
        const qlonglong sentBefore = RecordSql::changesSent();
        QCOMPARE(roads().value(road)(rows, false), QString());
        QVERIFY(checksums() != before);
        const qlonglong sent = RecordSql::changesSent() - sentBefore;
        QVERIFY(sent > 0);
        QCOMPARE(serverChanges() - serverBefore, sent);
    }

    // A cleanup of what a killed restore left (a login on the server's workstation) holds the restore's lock for a
    // moment, inside a lock of its own: it replaces no data, and a save at that moment goes through.
    void aCleanupIsNoRestore()
    {
        const Rows rows = makeRows();
        const QString database = QSqlDatabase::database().databaseName();
        QVERIFY(holdRestoreLock(restoreCleanupLockName(database)));
        QVERIFY(holdRestoreLock(restoreLockName(database)));
        PayForm form;
        form.setOrder(rows.order);
        form.lePayMoney->setText("200");
        QTest::mouseClick(form.pbOk, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `pay` WHERE `order_id` = ?", { rows.order }).toInt(), 2);
        // The cleanup's lock held by another session than the restore's is no cleanup of this restore.
        QSqlQuery(restore).exec("DO RELEASE_LOCK('" + restoreCleanupLockName(database) + "')");
        QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "cleaner");
        const auto closeOther = qScopeGuard([&other] {
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("cleaner");
        });
        QVERIFY(other.open());
        QSqlQuery cleaning(other);
        QVERIFY(cleaning.exec("SELECT GET_LOCK('" + restoreCleanupLockName(database) + "', 0)"));
        PayForm refused;
        refused.setOrder(rows.order);
        refused.lePayMoney->setText("300");
        DialogAnswer::press("确定");
        QTest::mouseClick(refused.pbOk, Qt::LeftButton);
        QVERIFY2(DialogAnswer::lastText().contains(restoreRunningText()), qPrintable(DialogAnswer::lastText()));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `pay` WHERE `order_id` = ?", { rows.order }).toInt(), 2);
    }

    // A payment changed in the payment window while another workstation removes it: the change waits for the
    // order the removal holds, and once the removal is in, says the payment is gone.
    void paymentChangedWhileRemovedSaysItIsGone()
    {
        const Rows rows = makeRows();
        PayDlg dialog;
        dialog.populate(rows.order);
        QSqlTableModel* model = dialog.view->tableModel();
        QCOMPARE(model->rowCount(), 1);
        const qlonglong saver = scalar("SELECT CONNECTION_ID()").toLongLong();
        std::atomic<bool> removed { false };
        std::promise<bool> held;
        std::future<bool> holding = held.get_future();
        std::thread remover([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "remover");
                db.setHostName(TestDb::host());
                db.setPort(TestDb::port());
                db.setUserName(TestDb::user());
                db.setPassword(TestDb::password());
                db.setDatabaseName(TestDb::database());
                QSqlQuery q(db);
                // As a removal does: the order first, then the payment; committed once the change waits.
                if (db.open() && q.exec("START TRANSACTION")
                    && q.exec(QString("SELECT `id` FROM `order` WHERE `id` = %1 FOR UPDATE").arg(rows.order))
                    && q.exec(QString("DELETE FROM `pay` WHERE `id` = %1").arg(rows.pay))) {
                    held.set_value(true);
                    const QDeadlineTimer deadline(120000);
                    while (TestSupport::waitingStatement(db, saver) < 0 && !deadline.hasExpired())
                        QThread::msleep(20);
                    removed = q.exec("COMMIT");
                } else {
                    held.set_value(false);
                }
                db.close();
            }
            QSqlDatabase::removeDatabase("remover");
        });
        const auto joinRemover = qScopeGuard([&remover] {
            if (remover.joinable())
                remover.join();
        });
        QVERIFY(holding.get());
        DialogAnswer::press("确定");
        QVERIFY(model->setData(model->index(0, PayModel::ColPayMoney), 150.0));
        QVERIFY(!model->submit());
        remover.join();
        QVERIFY(removed);
        QCOMPARE(DialogAnswer::lastText(), QString("保存失败:这条付款记录已被其他用户删除。"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `pay`").toInt(), 0);
    }
};

QTEST_MAIN(TestRestoreWrites)
#include "tst_restorewrites.moc"
