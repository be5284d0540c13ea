// What a workstation saves while a restore runs on another: every road that changes data is refused with the
// restore's reason, through the window a clerk uses, and nothing reaches the tables; and every statement that
// changes data reaches the server through the db layer's one door, whatever road sends it: the records' saves, the
// accounts and roles, the repair pass, the statement window, the upgrade. The door is checked by what the server
// counted on the program's session against what passed the door.

#include "bankcardmodel.h"
#include "changecount.h"
#include "colormodel.h"
#include "customermodel.h"
#include "dbsqlrepairdlg.h"
#include "dbtools.h"
#include "dbupgrade.h"
#include "designmodel.h"
#include "designrow.h"
#include "globalparam.h"
#include "lineprintcount.h"
#include "makegivedlg.h"
#include "makelogmodel.h"
#include "manufacturerform.h"
#include "materialspecdlg.h"
#include "ordermodel.h"
#include "orderview.h"
#include "passwordhash.h"
#include "paydlg.h"
#include "payform.h"
#include "paymodel.h"
#include "payview.h"
#include "piclistmodel.h"
#include "privilegesettingdlg.h"
#include "recordsql.h"
#include "regionview.h"
#include "roledlg.h"
#include "roleform.h"
#include "roleview.h"
#include "rowtest.h"
#include "saleview.h"
#include "stepitemview.h"
#include "systemparam.h"
#include "systemparamdlg.h"
#include "testsupport.h"
#include "userdlg.h"
#include "userform.h"
#include "usermodel.h"
#include "userview.h"
#include "warehousemodel.h"
#include "workerdlg.h"
#include "workermodel.h"
#include "xlabel.h"

#include <QComboBox>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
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
    "bank_card", "worker", "xlabel", "parameter", "user", "role", "privilege", "door", "door_ext", "inventory",
    "customer", "color", "warehouse", "region", "material_spec" };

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
    return TestSupport::changesCounted();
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
    int user = -1;
    int role = -1;
    int customer = -1;
};

Rows makeRows()
{
    for (const char* t :
        { "order", "order_item", "pay", "sale", "step_item", "make_log", "design", "pic_list", "bank_card", "worker",
            "xlabel", "role", "privilege", "door", "door_ext", "inventory", "customer", "region", "material_spec" })
        exec(QString("DELETE FROM `%1`").arg(t));
    exec("DELETE FROM `user` WHERE `username` <> ?", { UserModel::superUserName() });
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
    r.customer = insert("INSERT INTO `customer` (`name`) VALUES ('张三')");
    insert("INSERT INTO `region` (`name`) VALUES ('东区')");
    insert("INSERT INTO `material_spec` (`spec`, `manufacturer`) VALUES ('60系列', '甲厂')");
    r.role = insert("INSERT INTO `role` (`role`, `note`) VALUES ('店员', '前台')");
    insert("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, '用户管理')", { r.role });
    r.user = insert("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES ('店员甲', ?, 0, '店员')",
        { PasswordHash::hash("pw") });
    // A bar length stored finer than the millimetre, as an older version left it: the repair pass rounds it.
    insert(
        "INSERT INTO `inventory` (`name`, `length`, `trash`, `quantity`, `price_out`) VALUES ('型材', 6.5004, 0.3, 2, "
        "10)");
    // A database an older program left: the upgrade brings it to today's schema version.
    exec("DELETE FROM `parameter` WHERE `pname` = ?", { schemaVersionKey() });
    insert("INSERT INTO `parameter` (`pname`, `pvalue`) VALUES (?, '0')", { schemaVersionKey() });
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

// Chinese text as an input method commits it into the field.
void commitText(QWidget* field, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

// Runs act with a script that presses the buttons named, one dialog each; gives the last dialog's text.
QString lastShown(const QStringList& buttons, const std::function<void()>& act)
{
    DialogScript dialogs;
    for (const QString& b : buttons)
        dialogs.press(b);
    act();
    if (!dialogs.finish())
        return QStringLiteral("<dialogs did not come as expected: %1>").arg(dialogs.seenClasses().join(", "));
    return dialogs.lastText();
}

// What a road that always ends in a message showed: nothing when it is the road's word for stored.
QString unlessStored(const QString& shown, const QString& stored)
{
    return shown == stored ? QString() : shown;
}

// Makes the row of the list that shows name in column the current one; false when none does.
bool selectNamed(QAbstractItemView* view, int column, const QString& name)
{
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, column).data().toString() == name) {
            view->setCurrentIndex(view->model()->index(row, column));
            return true;
        }
    return false;
}

// Types text into the cell as a clerk does: F2 opens its editor, the keys go in, Enter closes it; false when no
// editor opened or it stayed open.
bool typeIntoCell(QAbstractItemView* view, const QModelIndex& cell, const QString& text)
{
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    if (!editor)
        return false;
    editor->selectAll();
    commitText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !view->indexWidget(cell); });
}

// A system parameter's road: the control changed as the clerk changes it; what the dialog showed.
QString parameterRoad(bool refused, const std::function<void(SystemParamDlg&)>& change)
{
    SystemParamDlg dlg;
    const QString shown = answered({}, refused, [&] { change(dlg); });
    dlg.reject();
    return shown;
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
        if (!TestSupport::waitForList(dialog.view->model()))
            return QStringLiteral("<the payments never came>");
        dialog.leMoneyCutInput->setText("20");
        return answered({}, refused, [&] { QTest::mouseClick(dialog.pbMoneyCut, Qt::LeftButton); });
    };
    r["payment window: 删除付款"] = [](const Rows& rows, bool refused) {
        PayDlg dialog;
        dialog.populate(rows.order);
        if (!TestSupport::waitForList(dialog.view->model()))
            return QStringLiteral("<the payments never came>");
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
    r["step list: a typed cell"] = [](const Rows& rows, bool refused) {
        StepItemView list;
        list.show();
        list.showStepItems(rows.line);
        if (list.model()->rowCount() < 1)
            return QStringLiteral("<no step shown>");
        const QModelIndex cell = list.model()->index(0, 3);
        list.QAbstractItemView::edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(list.indexWidget(cell));
        if (!editor)
            return QStringLiteral("<no editor>");
        commitText(editor, "王五");
        QTest::keyClick(editor, Qt::Key_Return);
        return answered({}, refused, [&] { list.submitChanges(); });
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
    for (const char* name : { "cbMoneyPrecision", "cbAreaPrecision", "cbLengthPrecision" })
        r[QStringLiteral("system parameters: ") + name] = [name](const Rows&, bool refused) {
            return parameterRoad(refused, [name](SystemParamDlg& dlg) {
                auto* box = dlg.findChild<QComboBox*>(name);
                box->setCurrentIndex((box->currentIndex() + 1) % box->count());
            });
        };
    r["system parameters: 按米出库"] = [](const Rows&, bool refused) {
        return parameterRoad(refused, [](SystemParamDlg& dlg) {
            QTest::mouseClick(dlg.rbByMeter->isChecked() ? dlg.rbByOne : dlg.rbByMeter, Qt::LeftButton);
        });
    };
    r["system parameters: 四舍五入, 保存"] = [](const Rows&, bool refused) {
        return parameterRoad(refused, [](SystemParamDlg& dlg) {
            QTest::mouseClick(dlg.rb4To5->isChecked() ? dlg.rb4No5 : dlg.rb4To5, Qt::LeftButton);
            QTest::mouseClick(dlg.pbSave, Qt::LeftButton);
        });
    };
    r["users: 添加"] = [](const Rows&, bool) {
        UserForm form;
        commitText(form.leUsername, "新店员");
        QTest::keyClicks(form.lePassword, "pw2");
        QTest::keyClicks(form.lePassword2, "pw2");
        return unlessStored(lastShown({ "确定" }, [&] { QTest::mouseClick(form.pbOk, Qt::LeftButton); }), "保存成功！");
    };
    r["users: 修改密码"] = [](const Rows& rows, bool) {
        UserForm form;
        form.loadUser(rows.user);
        QTest::keyClicks(form.lePasswordPre, "pw");
        QTest::keyClicks(form.lePassword, "pw2");
        QTest::keyClicks(form.lePassword2, "pw2");
        return unlessStored(lastShown({ "确定" }, [&] { QTest::mouseClick(form.pbOk, Qt::LeftButton); }), "保存成功！");
    };
    r["users: 删除"] = [](const Rows&, bool refused) {
        UserDlg dlg;
        if (!selectNamed(dlg.view, 1, "店员甲"))
            return QStringLiteral("<no user shown>");
        return answered({ "是(Y)" }, refused, [&] { QTest::mouseClick(dlg.pbDel, Qt::LeftButton); });
    };
    r["roles: 添加"] = [](const Rows&, bool refused) {
        RoleForm form;
        commitText(form.leRole, "会计");
        return answered({}, refused, [&] { QTest::mouseClick(form.pbOk, Qt::LeftButton); });
    };
    r["roles: 修改"] = [](const Rows&, bool refused) {
        RoleForm form;
        form.loadRoleByName("店员");
        commitText(form.leNote, "和仓库");
        return answered({}, refused, [&] { QTest::mouseClick(form.pbOk, Qt::LeftButton); });
    };
    r["roles: 删除"] = [](const Rows&, bool refused) {
        RoleDlg dlg;
        if (!selectNamed(dlg.view, 1, "店员"))
            return QStringLiteral("<no role shown>");
        return answered({ "是(Y)" }, refused, [&] { QTest::mouseClick(dlg.pbDel, Qt::LeftButton); });
    };
    r["privileges: 保存"] = [](const Rows&, bool refused) {
        PrivilegeSettingDlg dlg;
        dlg.setRole("店员");
        if (dlg.twTo->topLevelItemCount() != 1)
            return QStringLiteral("<privilege not listed>");
        dlg.twTo->topLevelItem(0)->setSelected(true);
        dlg.back();
        return answered({}, refused, [&] { QTest::mouseClick(dlg.pbOk, Qt::LeftButton); });
    };
    r["system parameters: 自动修复"] = [](const Rows&, bool) {
        SystemParamDlg dlg;
        const QString shown = lastShown({ "确定", "确定" }, [&] { dlg.tbRepairDatabase->click(); });
        dlg.reject();
        return unlessStored(shown, "修复成功!");
    };
    r["statement window (F12)"] = [](const Rows& rows, bool) {
        DbSqlRepairDlg dlg;
        QTest::keyClicks(
            dlg.teCmd, QStringLiteral("UPDATE `bank_card` SET `card_num` = '6223' WHERE `id` = %1").arg(rows.card));
        const QString shown = lastShown({ "确定" }, [&] { QTest::mouseClick(dlg.pbRepair, Qt::LeftButton); });
        return shown == "数据修复成功" ? QString() : shown + '\n' + dlg.teError->toPlainText();
    };
    r["upgrade of an older database"]
        = [](const Rows&, bool) { return reasonOf(upgradeDatabaseSchema(QSqlDatabase::database())); };
    r["workers: a typed cell, 确定"] = [](const Rows&, bool refused) {
        WorkerDlg dlg;
        dlg.show();
        if (!selectNamed(dlg.view, 1, "李四"))
            return QStringLiteral("<no worker shown>");
        if (!typeIntoCell(dlg.view, dlg.view->model()->index(dlg.view->currentIndex().row(), 2), "13800"))
            return QStringLiteral("<not typed>");
        return answered({}, refused, [&] { QTest::mouseClick(dlg.pbOk, Qt::LeftButton); });
    };
    r["company: a typed bank card, 确定"] = [](const Rows&, bool refused) {
        ManufacturerForm form;
        form.show();
        auto* cards = form.findChild<QTableView*>("view");
        if (!cards || !selectNamed(cards, 1, "工行"))
            return QStringLiteral("<no card shown>");
        if (!typeIntoCell(cards, cards->model()->index(cards->currentIndex().row(), 2), "6229"))
            return QStringLiteral("<not typed>");
        return answered({}, refused, [&] { QTest::mouseClick(form.findChild<QPushButton*>("pbOk"), Qt::LeftButton); });
    };
    r["regions: a typed cell"] = [](const Rows&, bool refused) {
        RegionView view;
        view.show();
        if (!selectNamed(&view, 1, "东区"))
            return QStringLiteral("<no region shown>");
        return answered({}, refused, [&] {
            if (!typeIntoCell(&view, view.model()->index(view.currentIndex().row(), 1), "西区"))
                qWarning("region not typed");
        });
    };
    r["material specs: a typed cell"] = [](const Rows&, bool refused) {
        MaterialSpecDlg dlg;
        dlg.show();
        auto* specs = dlg.findChild<QTableView*>("view");
        if (!specs || !selectNamed(specs, 1, "60系列"))
            return QStringLiteral("<no spec shown>");
        return answered({}, refused, [&] {
            if (!typeIntoCell(specs, specs->model()->index(specs->currentIndex().row(), 1), "70系列"))
                qWarning("spec not typed");
        });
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
    r["customer: 保存"] = [](const Rows& rows, bool) {
        CustomerModel customer(rows.customer);
        customer.telephone = "010-1234";
        return reasonOf(customer.save());
    };
    r["customer: 删除"] = [](const Rows& rows, bool) { return reasonOf(CustomerModel::remove(rows.customer)); };
    r["design: 删除"] = [](const Rows& rows, bool) { return reasonOf(DesignModel::remove(rows.design)); };
    r["colour: 添加"] = [](const Rows&, bool) {
        ColorModel colour(-1);
        colour.color = QStringLiteral("香槟%1").arg(QDateTime::currentMSecsSinceEpoch());
        return reasonOf(colour.save());
    };
    r["warehouse: 添加"] = [](const Rows&, bool) {
        WarehouseModel warehouse(-1);
        warehouse.name = QStringLiteral("二号库%1").arg(QDateTime::currentMSecsSinceEpoch());
        return reasonOf(warehouse.save());
    };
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

    // A system parameter refused while a restore runs leaves this station as it was: it rounds and books as every
    // other station does, and the dialog shows what is in force.
    void refusedParameterLeavesTheStationAsItWas_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("金额精度") << "cbMoneyPrecision";
        QTest::newRow("面积精度") << "cbAreaPrecision";
        QTest::newRow("长度精度") << "cbLengthPrecision";
        QTest::newRow("按米出库") << "rbByMeter";
        QTest::newRow("四舍五入") << "rb4To5";
    }
    void refusedParameterLeavesTheStationAsItWas()
    {
        QFETCH(QString, control);
        makeRows();
        SystemParam::setMoneyPrecision(2);
        SystemParam::setAreaPrecision(2);
        SystemParam::setLengthPrecision(2);
        SystemParam::setAutoStockByMeter(false);
        SystemParam::set4To5(false);
        reloadGlobalParameters();
        const auto station = [] {
            return QStringList { QString::number(roundByPrecision(1.23456, MoneyPrecision)),
                QString::number(roundByPrecision(1.23456, AreaPrecision)),
                QString::number(roundByPrecision(1.23456, LengthPrecision)), g_auto_stock_by_meter ? "按米" : "按支",
                g_is4To5 ? "四舍五入" : "只舍不入" };
        };
        const QStringList before = station();
        QCOMPARE(before, (QStringList { "1.23", "1.23", "1.23", "按支", "只舍不入" }));
        QVERIFY(holdRestoreLock(restoreLockName(QSqlDatabase::database().databaseName())));
        SystemParamDlg dlg;
        auto* box = dlg.findChild<QComboBox*>(control);
        DialogAnswer::press("确定");
        if (box) {
            box->setCurrentIndex(3);
        } else if (control == "rbByMeter") {
            QTest::mouseClick(dlg.rbByMeter, Qt::LeftButton);
        } else {
            QTest::mouseClick(dlg.rb4To5, Qt::LeftButton);
            QTest::mouseClick(dlg.pbSave, Qt::LeftButton);
        }
        QVERIFY2(DialogAnswer::lastText().contains(restoreRunningText()), qPrintable(DialogAnswer::lastText()));
        QCOMPARE(station(), before);
        if (box)
            QCOMPARE(box->currentIndex(), 2);
        if (control == "rbByMeter")
            QVERIFY(dlg.rbByOne->isChecked());
        dlg.reject();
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
        QVERIFY(TestSupport::waitForList(dialog.view->model()));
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
