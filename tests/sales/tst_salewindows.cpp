#include "globalparam.h"
#include "itemselectpanel.h"
#include "localsetting.h"
#include "manufacturermodel.h"
#include "moneytext.h"
#include "printwizard.h"
#include "recordsql.h"
#include "reportadddlg.h"
#include "reportselectpanel.h"
#include "reportstore.h"
#include "reportview.h"
#include "reportwindow.h"
#include "reportwizard.h"
#include "saleform.h"
#include "saleitemform.h"
#include "saleitemmodel.h"
#include "saleitempanel.h"
#include "saleitemview.h"
#include "salemodel.h"
#include "salesearchpanel.h"
#include "salestest.h"
#include "saleview.h"
#include "salewindow.h"
#include "systemparam.h"
#include "usermodel.h"
#include "workstationsession.h"

#include <QApplication>
#include <QDateEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace SalesTest;

namespace {
const QDate kToday = QDate::currentDate();

// A report window that records what the sales window hands it.
class RecordingReport : public ReportWizard {
public:
    using ReportWizard::ReportWizard;
    QMap<QString, QString> parameters;
    int renders = 0;
    void addItemModel(QAbstractItemModel*, const QString&) override { }
    void setFaxNumber(const QString&) override { }
    void clearParameters() override { parameters.clear(); }
    void addParameter(const QString& name, const QString& value) override { parameters.insert(name, value); }
    using ReportWizard::addParameter;
    void renderReport() override { ++renders; }
};

// The other workstation of the abandoned-entry test: opens the sale form on a new sale, stores a line
// under its temporary id, says so in the file it is given and waits to be killed.
int runAbandoner()
{
    if (!TestSupport::openWorkstationDb() || !WorkstationSession::hold())
        return 2;
    SaleForm form;
    const int line = addLine(form.sale(), -1, 1, 5, QStringLiteral("配件"));
    QFile said(qEnvironmentVariable("ABANDONER_FILE") + ".part");
    if (line <= 0 || !said.open(QIODevice::WriteOnly))
        return 3;
    QSqlQuery id = run(QStringLiteral("SELECT CONNECTION_ID()"));
    const QString connection = id.next() ? id.value(0).toString() : QString();
    said.write(QStringLiteral("%1 %2 %3").arg(WorkstationSession::name()).arg(line).arg(connection).toUtf8());
    said.close();
    if (!said.rename(qEnvironmentVariable("ABANDONER_FILE")))
        return 4;
    QTextStream(stdin).readLine();
    if (!qEnvironmentVariableIsSet("ABANDONER_SAVES"))
        return 0;
    // The server is gone for this run by now: the sale is saved anyway, and what the user is told kept.
    SaleModel sale(-1);
    sale.customer = QStringLiteral("张三");
    sale.order_date = QDate::currentDate();
    QFile told(qEnvironmentVariable("ABANDONER_FILE") + ".told");
    if (sale.saveWithItems(form.sale()) || !told.open(QIODevice::WriteOnly))
        return 5;
    told.write(sale.saveMessage().toUtf8());
    return 0;
}

int addSale(const QString& code, const QString& customer = QStringLiteral("张三"), const QString& note = QString(),
    const QDate& date = kToday)
{
    return run("INSERT INTO `sale` (`code`, `customer`, `order_date`, `note`, `money_sum`) VALUES (?, ?, ?, ?, 80)",
        { code, customer, date, note })
        .lastInsertId()
        .toInt();
}

void makeAccount(const QString& name, const QStringList& privileges)
{
    run("DELETE FROM `user` WHERE `username` = ?", { name });
    run("DELETE FROM `role` WHERE `role` = ?", { name + "_role" });
    const int role
        = run("INSERT INTO `role` (`role`, `note`) VALUES (?, '')", { name + "_role" }).lastInsertId().toInt();
    for (const QString& p : privileges)
        run("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)", { role, p });
    run("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES (?, '', 0, ?)", { name, name + "_role" });
}

int rowOf(SaleView& view, int id)
{
    for (int row = 0; row < view.model()->rowCount(); ++row)
        if (view.model()->index(row, 0).data().toInt() == id)
            return row;
    return -1;
}

void select(SaleView& view, const QList<int>& ids)
{
    // The rows come from the list's own thread.
    TestSupport::waitForList(view.model());
    view.selectionModel()->clearSelection();
    for (int id : ids)
        view.selectionModel()->select(
            view.model()->index(rowOf(view, id), 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!ids.isEmpty())
        view.selectionModel()->setCurrentIndex(
            view.model()->index(rowOf(view, ids.first()), 1), QItemSelectionModel::NoUpdate);
}
}

// The sales windows: the line and sale editors with their numbers, ways out and privileges, the list with
// its search and deletion, the item dock and both printing roads.
class TestSaleWindows : public QObject {
    Q_OBJECT

    int a = -1;
    int b = -1;
    QList<RecordingReport*> made;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        makeAccount("clerk", { "管理->仓库" });
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        g_money_precision = 2;
        clearSales();
        run("DELETE FROM `unit`");
        run("INSERT INTO `unit` (`unit`) VALUES ('支'), ('米')");
        run("INSERT INTO `manufacturer` (`name`, `code`) VALUES ('恒信', 'HX')");
        ManufacturerModel::setCurrentName(QStringLiteral("恒信"));
        Item i;
        i.priceOut = 12.5;
        a = addItem(i);
        i.name = QStringLiteral("扇料");
        i.quantity = 50;
        i.priceIn = 8;
        i.priceOut = 9;
        b = addItem(i);
        run("UPDATE `inventory` SET `weight_rate` = 4.5 WHERE `id` = ?", { a });
        LocalSetting::setValue("report_system", QString("false"));
        made.clear();
        ReportWizard::setFactory({});
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // The line editor's amount: price × count at the money precision, numbers read as the zh_CN field shows them.
    void lineAmounts_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("money");
        QTest::newRow("two decimals") << 2 << "12.5"
                                      << "3"
                                      << "37.50";
        QTest::newRow("whole yuan") << 0 << "2.5"
                                    << "1"
                                    << "3";
        QTest::newRow("group separator") << 2 << "2,000"
                                         << "1.5"
                                         << "3000.00";
        QTest::newRow("no number") << 2 << "12.5"
                                   << "abc"
                                   << "0.00";
        QTest::newRow("large amount") << 2 << "1234567.891"
                                      << "1"
                                      << "1234567.89";
    }
    void lineAmounts()
    {
        QFETCH(int, precision);
        g_money_precision = precision;
        SaleItemForm form;
        QFETCH(QString, price);
        QFETCH(QString, count);
        form.lePrice->setText(price);
        form.leCount->setText(count);
        QTEST(form.leMoney->text(), "money");
    }

    // A stored amount shows as stored and is saved back unchanged; a new line stores what its fields read.
    void lineRoundTrip()
    {
        const int sale = addSale("X-1");
        const int line = addLine(sale, -1, 1, 1234567.89);
        SaleItemForm form;
        form.load(line);
        QCOMPARE(form.leMoney->text(), QString("1234567.89"));
        QCOMPARE(form.lePrice->text(), QString("1234567.89"));
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(value("SELECT `money` FROM `sale_item` WHERE `id` = ?", { line }).toDouble(), 1234567.89);
        QCOMPARE(value("SELECT `price` FROM `sale_item` WHERE `id` = ?", { line }).toDouble(), 1234567.89);
    }

    // Picking an item fills the goods and its price and keeps the count; the line names the item.
    void linePicksStockItem()
    {
        SaleItemForm form;
        form.setSaleId(-5);
        form.leCount->setText("4");
        form.tbBrowse->click();
        QVERIFY(form.picker());
        emit form.picker()->itemSelected(a);
        QCOMPARE(form.leName->text(), QString("框料"));
        QCOMPARE(form.lePrice->text(), QString("12.5"));
        QCOMPARE(form.leWeightRate->text(), QString("4.5"));
        QCOMPARE(form.leLength->text(), QString("6"));
        QCOMPARE(form.leCount->text(), QString("4"));
        QCOMPARE(form.leMoney->text(), QString("50.00"));
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(value("SELECT `inventory_id` FROM `sale_item` WHERE `sale_id` = -5").toInt(), a);
        QCOMPARE(value("SELECT `count` FROM `sale_item` WHERE `sale_id` = -5").toDouble(), 4.0);
        QCOMPARE(quantity(a), 100.0);
    }

    void lineRefusesUnreadableNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("typed");
        // Typed, the slash used to be dropped and the count stored as 23.
        QTest::newRow("count typed as a fraction") << "leCount"
                                                   << "数量"
                                                   << "2/3" << true;
        QTest::newRow("count with a decimal comma") << "leCount"
                                                    << "数量"
                                                    << "1,5" << false;
        QTest::newRow("price typed with a letter") << "lePrice"
                                                   << "单价(元)"
                                                   << "3o" << true;
    }
    // A number field takes the whole typed text; one that does not read as shown stops the save with the
    // field marked and named.
    void lineRefusesUnreadableNumbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, keys);
        QFETCH(bool, typed);
        SaleItemForm form;
        form.setSaleId(-5);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.tbBrowse->click();
        emit form.picker()->itemSelected(a);
        auto* edit = form.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->clear();
        if (typed)
            QTest::keyClicks(edit, keys);
        else
            edit->setText(keys);
        QCOMPARE(edit->text(), keys);
        DialogAnswer::press("确定");
        form.pbSave->click();
        QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("“%1”不是数字:%2").arg(label, keys)),
            qPrintable(DialogAnswer::lastText()));
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(edit->styleSheet(), MoneyText::markStyle());
        QCOMPARE(count("sale_item"), 0);
    }

    // A line without goods picked is refused; a line picked sells in its goods' unit.
    void lineNeedsItsGoodsAndTheirUnit()
    {
        SaleItemForm form;
        form.setSaleId(-5);
        form.leCount->setText("2");
        form.lePrice->setText("33");
        DialogAnswer::press("确定");
        form.pbSave->click();
        QVERIFY2(
            DialogAnswer::lastText().contains(QStringLiteral("“名称”没有填写")), qPrintable(DialogAnswer::lastText()));
        QCOMPARE(count("sale_item"), 0);

        run("UPDATE `inventory` SET `unit` = '平方' WHERE `id` = ?", { b });
        form.tbBrowse->click();
        emit form.picker()->itemSelected(b);
        QCOMPARE(form.cbUnit->currentText(), QStringLiteral("平方"));
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(value("SELECT `unit` FROM `sale_item` WHERE `sale_id` = -5").toString(), QStringLiteral("平方"));
    }

    // A line corrected in its editor keeps what the editor does not show changed: its goods' unit, whether the
    // unit list holds it or not (a firm's list need not name every unit its stock is counted in).
    void correctedLineKeepsItsUnit_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("unit in the unit list") << true;
        QTest::newRow("unit not in the unit list") << false;
    }
    void correctedLineKeepsItsUnit()
    {
        QFETCH(bool, listed);
        if (!listed)
            run("DELETE FROM `unit` WHERE `unit` = '支'");
        SaleForm form;
        DialogAnswer::handleNext<SaleItemForm>([this](SaleItemForm* line) {
            line->tbBrowse->click();
            QVERIFY(line->picker());
            emit line->picker()->itemSelected(a);
            QCOMPARE(line->cbUnit->currentText(), QStringLiteral("支"));
            QTest::keyClicks(line->leCount, "2");
            line->pbSave->click();
        });
        form.tbAdd->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(form.items()->rowCount(), 1);
        const QVariant line = value("SELECT `id` FROM `sale_item` WHERE `sale_id` = ?", { form.sale() });
        QCOMPARE(value("SELECT `unit` FROM `sale_item` WHERE `id` = ?", { line }).toString(), QStringLiteral("支"));

        form.view->setCurrentIndex(form.items()->index(0, 2));
        DialogAnswer::handleNext<SaleItemForm>([](SaleItemForm* line) {
            line->leCount->clear();
            QTest::keyClicks(line->leCount, "3");
            line->pbSave->click();
        });
        form.tbEdit->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(value("SELECT `count` FROM `sale_item` WHERE `id` = ?", { line }).toDouble(), 3.0);
        QCOMPARE(value("SELECT `unit` FROM `sale_item` WHERE `id` = ?", { line }).toString(), QStringLiteral("支"));
    }

    // A sale of a type its list no longer holds keeps that type when it is saved again.
    void storedSaleKeepsItsType()
    {
        const int sale = addSale("T-1");
        run("UPDATE `sale` SET `sale_type` = '团购' WHERE `id` = ?", { sale });
        SaleForm form;
        form.loadSale(sale);
        QCOMPARE(form.cbType->currentText(), QStringLiteral("团购"));
        form.teNote->setPlainText("改过");
        form.pbOk->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(value("SELECT `sale_type` FROM `sale` WHERE `id` = ?", { sale }).toString(), QStringLiteral("团购"));
        QCOMPARE(value("SELECT `note` FROM `sale` WHERE `id` = ?", { sale }).toString(), QStringLiteral("改过"));
    }

    // A new sale: proposed code, lines under its temporary id, total from the lines; saved with its stock-out.
    void newSaleSaved()
    {
        SaleForm form;
        QVERIFY(form.sale() < 0);
        QCOMPARE(form.leCode->text(), QString("HX%1-1").arg(kToday.toString("yyyyMMdd")));
        QCOMPARE(form.leHandler->text(), UserModel::currentUser()->username);
        QVERIFY(!form.leHandler->isEnabled());
        addLine(form.sale(), a, 5, 246913.578);
        addLine(form.sale(), -1, 1, 0.0);
        QMetaObject::invokeMethod(&form, "refreshItems");
        QCOMPARE(form.leMoneySum->text(), QString("1234567.89"));
        QCOMPARE(form.items()->rowCount(), 2);
        QCOMPARE(form.view->editTriggers(), QAbstractItemView::NoEditTriggers);
        form.leCustomer->setText("李四");
        form.leMoneyGet->setText("1,000.5");
        // A note is plain text, markup characters included.
        form.teNote->setPlainText("加急<b>粗</b> & 'x'");
        form.pbOk->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const int sale = value("SELECT `id` FROM `sale`").toInt();
        QCOMPARE(form.sale(), sale);
        QCOMPARE(value("SELECT `money_sum` FROM `sale`").toDouble(), 1234567.89);
        QCOMPARE(value("SELECT `money_get` FROM `sale`").toDouble(), 1000.5);
        QCOMPARE(value("SELECT `code` FROM `sale`").toString(), form.leCode->text());
        QCOMPARE(count("sale_item", "`sale_id` = ?", { sale }), 2);
        QCOMPARE(quantity(a), 95.0);
        QCOMPARE(count("stock_out"), 1);

        // Opened again, it shows what was stored and saves back the same total.
        SaleForm again;
        again.loadSale(sale);
        QCOMPARE(again.leMoneySum->text(), QString("1234567.89"));
        QCOMPARE(again.leCustomer->text(), QString("李四"));
        QCOMPARE(again.teNote->toPlainText(), QString("加急<b>粗</b> & 'x'"));
        QCOMPARE(again.cbType->currentText(), QString("零售"));
        QVERIFY(again.leDiscount->text().isEmpty());
        const QString before = ledger();
        again.pbOk->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(ledger(), before);
    }

    // Every way out of an unsaved new sale removes its lines.
    void leavingNewSale_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close button") << "close";
    }
    void leavingNewSale()
    {
        QFETCH(QString, way);
        SaleForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        addLine(form.sale(), a, 2);
        addLine(form.sale(), -1, 1);
        if (way == "cancel")
            form.pbCancel->click();
        else if (way == "escape")
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.close();
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(count("sale_item"), 0);
        QCOMPARE(count("sale"), 0);
        QCOMPARE(quantity(a), 100.0);
    }

    // A stored sale whose line was changed in the line editor books its stock when the editor is left,
    // however it is left; deleting a line gives its stock back at once.
    void storedSaleFollowsItsLines()
    {
        const int temp = SystemParam::nextTempId();
        addLine(temp, a, 5);
        const int lineB = addLine(temp, b, 2);
        SaleModel sale(-1);
        sale.customer = QStringLiteral("张三");
        sale.order_date = kToday;
        QVERIFY(sale.saveWithItems(temp));
        QCOMPARE(quantity(a), 95.0);

        SaleForm form;
        form.loadSale(sale.id);
        QCOMPARE(form.items()->rowCount(), 2);
        form.view->setCurrentIndex(form.items()->index(0, 2));
        DialogAnswer::handleNext<SaleItemForm>([](SaleItemForm* line) {
            line->leCount->setText("3");
            line->pbSave->click();
        });
        form.tbEdit->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(quantity(a), 95.0);
        form.view->selectRow(1);
        DialogAnswer::press("是(Y)");
        form.tbDel->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(count("sale_item", "`id` = ?", { lineB }), 0);
        QCOMPARE(quantity(b), 50.0);
        form.pbCancel->click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(quantity(a), 97.0);
        QCOMPARE(count("stock_out_item"), 1);
    }

    // A sale deleted elsewhere while its editor holds changed lines: every way out (and a save) says the
    // sale is gone and closes the editor, keeping nothing of it.
    void saleDeletedElsewhereLetsTheEditorClose_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close button") << "close";
        QTest::newRow("save") << "save";
    }
    void saleDeletedElsewhereLetsTheEditorClose()
    {
        QFETCH(QString, way);
        const int temp = SystemParam::nextTempId();
        addLine(temp, a, 5);
        SaleModel sale(-1);
        sale.customer = QStringLiteral("张三");
        sale.order_date = kToday;
        QVERIFY(sale.saveWithItems(temp));
        SaleForm form;
        form.loadSale(sale.id);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.view->setCurrentIndex(form.items()->index(0, 2));
        DialogAnswer::handleNext<SaleItemForm>([](SaleItemForm* line) {
            line->leCount->setText("3");
            line->pbSave->click();
        });
        form.tbEdit->click();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(SaleModel::remove(sale.id));
        // A line the editor added after the deletion.
        addLine(sale.id, b, 2);
        DialogAnswer::press("确定");
        if (way == "cancel")
            form.pbCancel->click();
        else if (way == "escape")
            QTest::keyClick(&form, Qt::Key_Escape);
        else if (way == "close")
            form.close();
        else
            form.pbOk->click();
        QCOMPARE(DialogAnswer::lastText(), QString("这张销售单已被其他用户删除,所做的改动没有保存。"));
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(count("sale"), 0);
        QCOMPARE(count("sale_item"), 0);
        QCOMPARE(count("stock_out_item"), 0);
        QCOMPARE(quantity(a), 100.0);
        QCOMPARE(quantity(b), 50.0);
    }

    // A typed code another sale holds is refused: the dialog stays open with everything typed.
    void duplicateCodeKeepsTheDialog()
    {
        addSale("HX-7");
        SaleForm form;
        addLine(form.sale(), a, 2);
        form.leCode->setText("HX-7");
        form.leCustomer->setText("王五");
        DialogAnswer::press("确定");
        form.pbOk->click();
        QVERIFY(DialogAnswer::lastText().contains("HX-7 已经存在"));
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(form.leCustomer->text(), QString("王五"));
        QCOMPARE(count("sale"), 1);
        QCOMPARE(count("sale_item", "`sale_id` = ?", { form.sale() }), 1);
        QCOMPARE(quantity(a), 100.0);
    }

    // Every command that changes sales tests the sales privilege when it runs.
    void commandsNeedThePrivilege_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* c : { "list add", "list edit", "list delete", "sale save", "line add", "line edit",
                 "line delete", "line save" })
            QTest::newRow(c) << c;
    }
    void commandsNeedThePrivilege()
    {
        QFETCH(QString, command);
        const int sale = addSale("HX-1");
        const int line = addLine(sale, a, 1);
        UserModel::currentUser()->loadByName("clerk");
        const QString before = ledger();
        DialogAnswer::press("确定");
        SaleView list;
        list.filterByDate(kToday);
        QVERIFY(TestSupport::waitForList(list.model()));
        select(list, { sale });
        SaleForm form;
        form.loadSale(sale);
        form.view->selectRow(0);
        SaleItemForm lineForm;
        lineForm.load(line);
        lineForm.leCount->setText("9");
        if (command == "list add")
            list.add();
        else if (command == "list edit")
            list.edit();
        else if (command == "list delete")
            list.del();
        else if (command == "sale save")
            form.pbOk->click();
        else if (command == "line add")
            form.tbAdd->click();
        else if (command == "line edit")
            form.tbEdit->click();
        else if (command == "line delete")
            form.tbDel->click();
        else
            lineForm.pbSave->click();
        QCOMPARE(DialogAnswer::lastText(), QString("您没有“工具栏->型材销售”的权限"));
        QCOMPARE(ledger(), before);
    }

    // The list is read-only, searches by date range and keyword with the keyword taken literally, and
    // deletes the selected sales after asking.
    void listSearchAndDelete()
    {
        const int percent = addSale("S-1", "甲", "五折50%");
        const int fifty = addSale("S-2", "乙", "50元");
        const int quote = addSale("S-3", "O'Brien");
        const int underscore = addSale("S-4", "a_b");
        addSale("S-5", "axb");
        addSale("S-6", "丙", "50%", kToday.addDays(-30));
        SaleView view;
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(view.isColumnHidden(0) && view.isColumnHidden(5));
        view.filterByDate(kToday);
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 5);
        const QDate from = kToday.addDays(-7);
        auto found = [&](const QString& keyword) {
            view.filterByKeyword(from, kToday, keyword);
            QList<int> ids;
            if (!TestSupport::waitForList(view.model()))
                return QList<int> { -1 };
            for (int row = 0; row < view.model()->rowCount(); ++row)
                ids << view.model()->index(row, 0).data().toInt();
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        QCOMPARE(found("50%"), QList<int> { percent });
        QCOMPARE(found("50"), (QList<int> { percent, fifty }));
        QCOMPARE(found("'"), QList<int> { quote });
        QCOMPARE(found("_"), QList<int> { underscore });
        QCOMPARE(found("x' OR '1'='1"), QList<int> {});
        QCOMPARE(found("S-3"), QList<int> { quote });
        QCOMPARE(found("").size(), 5);

        const int line = addLine(fifty, a, 2);
        QVERIFY(SaleModel::bookStockOut(fifty));
        QCOMPARE(quantity(a), 98.0);
        view.filterByDate(kToday);
        QVERIFY(TestSupport::waitForList(view.model()));
        select(view, { fifty, quote });
        DialogAnswer::press("否(N)");
        view.del();
        QVERIFY(DialogAnswer::lastText().contains("确定要删除2行吗?"));
        QCOMPARE(count("sale"), 6);
        QSignalSpy refreshed(&view, &SaleView::refreshed);
        DialogAnswer::press("是(Y)");
        view.del();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(count("sale"), 4);
        QCOMPARE(count("sale_item", "`id` = ?", { line }), 0);
        QCOMPARE(quantity(a), 100.0);
        QCOMPARE(count("stock_out"), 0);
        QCOMPARE(refreshed.count(), 1);
    }

    // A list whose filter changes reads its rows on the list's own thread: nothing on the window's connection. A
    // sale's lines read theirs once: the model reads the rows it holds again itself as its filter is set.
    void filterReadsOnce()
    {
        const int sale = addSale("S-1", "甲");
        const auto sent = [](const std::function<void()>& change) {
            const qlonglong before = TestSupport::statementsSent();
            change();
            return TestSupport::statementsSent() - before;
        };
        SaleView view;
        view.filterByDate(kToday);
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(sent([&] { view.filterByDate(kToday.addDays(-1)); }), 0);
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(sent([&] { view.filterByKeyword(kToday.addDays(-7), kToday, QStringLiteral("甲")); }), 0);
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 1);
        SaleItemModel items(static_cast<QObject*>(nullptr));
        items.filterBySaleId(sale + 1);
        QCOMPARE(sent([&] { items.filterBySaleId(sale); }), 1);
    }

    // The window: the day's sales, day navigation, the item dock following the clicked sale, the search.
    void windowLists()
    {
        const int today = addSale("W-1");
        addLine(today, a, 1);
        addLine(today, b, 2);
        const int monthStart = addSale("W-2", "甲", QString(), QDate(2026, 2, 1));
        SaleWindow window;
        QVERIFY(TestSupport::waitForList(window.list()->model()));
        QCOMPARE(window.list()->model()->rowCount(), 1);
        QVERIFY(!window.actionAnalyse->isEnabled());
        window.list()->setCurrentIndex(window.list()->model()->index(0, 1));
        window.list()->sendSaleSelected();
        QVERIFY(TestSupport::waitForList(window.itemPanel()->view->model()));
        QCOMPARE(window.itemPanel()->view->model()->rowCount(), 2);
        QCOMPARE(window.itemPanel()->view->editTriggers(), QAbstractItemView::NoEditTriggers);
        window.dateEdit()->setDate(QDate(2026, 1, 31));
        window.actionNext->trigger();
        QVERIFY(TestSupport::waitForList(window.list()->model()));
        QCOMPARE(window.dateEdit()->date(), QDate(2026, 2, 1));
        QCOMPARE(window.list()->model()->rowCount(), 1);
        QCOMPARE(window.list()->model()->index(0, 0).data().toInt(), monthStart);
        window.actionToday->trigger();
        QVERIFY(TestSupport::waitForList(window.list()->model()));
        QCOMPARE(window.list()->model()->index(0, 0).data().toInt(), today);
        QSignalSpy inventory(&window, &SaleWindow::needShowInventory);
        window.actionInventory->trigger();
        QCOMPARE(inventory.count(), 1);
        window.actionSearch->trigger();
        QVERIFY(window.searchPanel() && window.searchPanel()->isVisible());
        window.searchPanel()->deFrom->setDate(QDate(2026, 1, 1));
        window.searchPanel()->leKeyword->setText("W-");
        window.searchPanel()->pbSearch->click();
        QVERIFY(TestSupport::waitForList(window.list()->model()));
        QCOMPARE(window.list()->model()->rowCount(), 2);
    }

    // The console road: nothing selected is said with the console open; the selected sales print one page
    // each, texts escaped, and the sale form is the only form offered.
    void printByConsole()
    {
        const int first = addSale("P-1", "<b>甲</b>", "备注&");
        addLine(first, a, 2, 12.5, QStringLiteral("<i>框</i>"));
        const int second = addSale("P-2", "乙");
        SaleWindow window;
        DialogAnswer::press("确定");
        window.actionPrint->trigger();
        QCOMPARE(DialogAnswer::lastTitle(), QString("打印"));
        QCOMPARE(DialogAnswer::lastText(), QString("请选择需要打印的销售订单"));
        QVERIFY(window.printWizard() && window.printWizard()->isVisible());
        QVERIFY(window.printWizard()->saleIds().isEmpty());

        select(*window.list(), { second, first });
        window.actionPrint->trigger();
        PrintWizard* console = window.printWizard();
        QCOMPARE(console->saleIds(), (QList<int> { second, first }));
        QVERIFY(console->rbSale->isChecked() && console->rbSale->isEnabled() && console->rbSale->isVisible());
        QVERIFY(!console->rbWorkForm->isEnabled() && !console->rbOrderConfirmForm->isEnabled());
        const QString html = console->view->currentHtml();
        QVERIFY(html.indexOf("P-2") >= 0 && html.indexOf("P-2") < html.indexOf("P-1"));
        QVERIFY(html.contains("&lt;i&gt;框&lt;/i&gt;"));
        QVERIFY(html.contains("&lt;b&gt;甲&lt;/b&gt;"));
        QVERIFY(!html.contains("<i>框"));
        QVERIFY(html.contains("25.00"));
        QVERIFY(!console->pbSwitch->isEnabled());
    }

    // The report road: the parameters of the selected sales; nothing selected is said and shows nothing.
    void printByReports()
    {
        ReportWizard::setFactory([this](const QString&, QWidget* parent) {
            auto* r = new RecordingReport(parent);
            made << r;
            return r;
        });
        LocalSetting::setValue("report_system", QString("true"));
        const int first = addSale("R-1");
        const int second = addSale("R-2");
        SaleWindow window;
        DialogAnswer::press("确定");
        window.actionPrint->trigger();
        QCOMPARE(DialogAnswer::lastTitle(), QString("提示"));
        QCOMPARE(DialogAnswer::lastText(), QString("请选择要打印的行"));
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first()->renders, 0);
        QVERIFY(!window.printWizard());

        select(*window.list(), { second, first });
        window.actionPrint->trigger();
        RecordingReport* report = made.first();
        QVERIFY(!report->isHidden());
        QCOMPARE(report->renders, 1);
        QCOMPARE(report->parameters.value("ids"), QString("%1,%2").arg(second).arg(first));
        QCOMPARE(report->parameters.value("orderId"), QString::number(second));
        QCOMPARE(report->parameters.value("changjia"), QString("恒信"));
        QCOMPARE(report->parameters.value("yonghu"), UserModel::currentUser()->username);
        QVERIFY(report->parameters.contains("pdtIds") && report->parameters.value("pdtIds").isEmpty());

        // Switching roads: the console shows the same sales.
        emit report->sSwitch();
        QVERIFY(report->isHidden());
        QVERIFY(window.printWizard() && window.printWizard()->isVisible());
    }

    // A window with a look of its own owns its style: the style goes with the window, not at the program's end.
    void ownStyleGoesWithTheWindow_data()
    {
        QTest::addColumn<std::function<QWidget*()>>("make");
        QTest::newRow("sale") << std::function<QWidget*()>([] { return new SaleForm; });
        QTest::newRow("sale line") << std::function<QWidget*()>([] { return new SaleItemForm; });
    }
    void ownStyleGoesWithTheWindow()
    {
        QFETCH(std::function<QWidget*()>, make);
        QString why;
        QVERIFY2(TestSupport::ownStyleGoesWithTheWindow(make, &why), qPrintable(why));
    }

    // The real report window on the sale road offers the templates made for sales, and the sale form prints the
    // sale: never the order statement or the piece label, which would print the sale's id as an order's (an
    // empty label). The order list's window does not offer the sale form.
    void reportRoadOffersWhatSalesFill()
    {
        if (!QSqlDatabase::contains("quarn"))
            QVERIFY(QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn").open());
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        LocalSetting::setValue("report_system", QString("true"));
        const int sale = addSale("R-9");
        addLine(sale, -1, 3, 12, QStringLiteral("断桥框料"));
        SaleWindow window;
        select(*window.list(), { sale });
        window.actionPrint->trigger();
        auto* reports = window.findChild<ReportWindow*>();
        QVERIFY(reports);
        ReportView* offered = reports->selectPanel()->list;
        QVERIFY(!offered->selectReport("std"));
        QVERIFY(!offered->selectReport("label"));
        QVERIFY(offered->selectReport("sale"));
        reports->renderReport();
        QTRY_VERIFY_WITH_TIMEOUT(!reports->engine().isRunning(), 120000);
        QVERIFY2(reports->engine().output(), qPrintable(reports->engine().lastErrorMsg()));
        const QString printed = reports->engine().output()->toHtml();
        QVERIFY2(printed.contains("型材销售单") && printed.contains("R-9") && printed.contains("断桥框料")
                && printed.contains("36.00"),
            qPrintable(printed));

        ReportWindow orders("quarn");
        QVERIFY(orders.selectPanel()->list->selectReport("label"));
        QVERIFY(!orders.selectPanel()->list->selectReport("sale"));
    }

    // A database from before the sale template shipped has no template for sales: 打印 then opens the console on
    // its sale form rather than a report window with nothing to offer.
    void withoutSaleTemplateTheConsolePrints()
    {
        if (!QSqlDatabase::contains("quarn"))
            QVERIFY(QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn").open());
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        LocalSetting::setValue("report_system", QString("true"));
        const QString text = value("SELECT `tpl_content` FROM `report` WHERE `report_name` = 'sale'").toString();
        QVERIFY(!text.isEmpty());
        run("DELETE FROM `report` WHERE `report_name` = 'sale'");
        const int sale = addSale("R-8");
        SaleWindow window;
        select(*window.list(), { sale });
        window.actionPrint->trigger();
        auto* reports = window.findChild<ReportWindow*>();
        const bool reportShown = reports && reports->isVisible();
        run("INSERT INTO `report` (`id`, `report_name`, `tpl_content`) VALUES (3, 'sale', ?)", { text });
        QVERIFY(!reportShown);
        QVERIFY(window.printWizard() && window.printWizard()->isVisible());
        QCOMPARE(window.printWizard()->saleIds(), QList<int> { sale });
        QVERIFY(window.printWizard()->rbSale->isChecked());
    }

    // Each window that prints through report templates offers the firm's own templates of what it prints: one made
    // before templates said what they print (on the sale road of a database upgraded without the shipped sale
    // template, which then opens the report window, not the console), one added there as a copy, and one imported
    // there (a file another window's template marks); each at once and when the list is read again, and a sale
    // template added on the sale road prints the sale.
    void firmTemplatesAreOffered_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QString>("how");
        for (const bool sales : { true, false })
            for (const char* how : { "made before", "added", "imported" })
                QTest::newRow(QByteArray(sales ? "sale window, " : "order list, ") + how) << sales << QString(how);
    }
    void firmTemplatesAreOffered()
    {
        QFETCH(bool, sales);
        QFETCH(QString, how);
        if (!QSqlDatabase::contains("quarn"))
            QVERIFY(QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn").open());
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        LocalSetting::setValue("report_system", QString("true"));
        const QString name = sales ? QStringLiteral("销售单2") : QStringLiteral("订单2");
        const QString saleText = value("SELECT `tpl_content` FROM `report` WHERE `report_name` = 'sale'").toString();
        QVERIFY(!saleText.isEmpty());
        QTemporaryDir outside;
        struct Restore {
            QString name, saleText;
            ~Restore()
            {
                run("DELETE FROM `report` WHERE `report_name` = ?", { name });
                QFile::remove(ReportStore::reportFilePath(name));
                run("INSERT IGNORE INTO `report` (`id`, `report_name`, `tpl_content`) VALUES (3, 'sale', ?)",
                    { saleText });
            }
        } restore { name, saleText };
        QString standard;
        QVERIFY(ReportStore::readFile(ReportStore::reportFilePath(sales ? "sale" : "std"), &standard));
        if (how == "made before") {
            // As the firm made it: the standard template of its kind, from before templates said what they print.
            const QString made = QString(standard).remove(QRegularExpression(" prints=\"[a-z]*\""));
            QVERIFY(!made.contains("prints="));
            run("INSERT INTO `report` (`report_name`, `tpl_content`) VALUES (?, ?)", { name, made });
            if (sales)
                run("DELETE FROM `report` WHERE `report_name` = 'sale'");
        }
        const int sale = addSale("R-7");
        addLine(sale, -1, 2, 12, QStringLiteral("断桥框料"));
        SaleWindow saleWindow;
        std::unique_ptr<ReportWindow> orderReports;
        ReportWindow* reports = nullptr;
        if (sales) {
            select(*saleWindow.list(), { sale });
            saleWindow.actionPrint->trigger();
            reports = saleWindow.findChild<ReportWindow*>();
            QVERIFY(reports && reports->isVisible());
            QVERIFY(!saleWindow.printWizard() || !saleWindow.printWizard()->isVisible());
        } else {
            // As the order list makes its window: the item models its templates read.
            orderReports = std::make_unique<ReportWindow>("quarn");
            QStandardItemModel lines, costs;
            orderReports->addItemModel(&lines, "allItemModel");
            orderReports->addItemModel(&costs, "fujiafeiyong");
            reports = orderReports.get();
        }
        ReportView* list = reports->selectPanel()->list;
        if (how != "made before") {
            const QString file = outside.filePath("template.xml");
            if (how == "imported") {
                // Marked as made for the other window.
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(QString(standard)
                            .remove(QRegularExpression(" prints=\"[a-z]*\""))
                            .replace("<report ", sales ? "<report prints=\"order\" " : "<report prints=\"sale\" ")
                            .toUtf8());
            }
            DialogAnswer::handleNext<ReportAddDlg>([&](ReportAddDlg* d) {
                d->gbImport->setChecked(how == "imported");
                if (how == "imported")
                    d->leImportFile->setText(file);
                d->leName->setText(name);
                d->pbOk->click();
            });
            reports->selectPanel()->actionAdd->trigger();
            QVERIFY(DialogAnswer::settled());
        }
        QVERIFY(list->selectReport(name));
        list->refresh();
        QVERIFY(list->selectReport(name));
        if (sales) {
            reports->renderReport();
            QTRY_VERIFY_WITH_TIMEOUT(!reports->engine().isRunning(), 120000);
            QVERIFY2(reports->engine().output(), qPrintable(reports->engine().lastErrorMsg()));
            const QString printed = reports->engine().output()->toHtml();
            QVERIFY2(printed.contains("R-7") && printed.contains("断桥框料"), qPrintable(printed));
        }
    }

    // A template made before templates said what they print is told by what it reads: one reading orders is not
    // offered on the sale road (it would print the order whose id is the sale's, another customer's money), so a
    // database without the shipped sale template prints on the console there; one reading sales is not offered to
    // the order list.
    void templateOfTheOtherKindIsNotOffered_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<bool>("saleTemplate");
        QTest::addColumn<QString>("mark");
        QTest::newRow("sale window, order template") << true << true << QString();
        QTest::newRow("sale window, order template, no sale template") << true << false << QString();
        QTest::newRow("order list, sale template") << false << true << QString();
        // Stored with a root that says otherwise, as a local file edited by hand and uploaded is: what it reads wins.
        QTest::newRow("sale window, order template marked as a sale's") << true << true << QString("sale");
        QTest::newRow("order list, sale template marked as an order's") << false << true << QString("order");
    }
    void templateOfTheOtherKindIsNotOffered()
    {
        QFETCH(bool, sales);
        QFETCH(bool, saleTemplate);
        QFETCH(QString, mark);
        if (!QSqlDatabase::contains("quarn"))
            QVERIFY(QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn").open());
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        LocalSetting::setValue("report_system", QString("true"));
        const QString name = QStringLiteral("旧模板");
        const QString saleText = value("SELECT `tpl_content` FROM `report` WHERE `report_name` = 'sale'").toString();
        QVERIFY(!saleText.isEmpty());
        struct Restore {
            QString name, saleText;
            ~Restore()
            {
                run("DELETE FROM `report` WHERE `report_name` = ?", { name });
                QFile::remove(ReportStore::reportFilePath(name));
                run("INSERT IGNORE INTO `report` (`id`, `report_name`, `tpl_content`) VALUES (3, 'sale', ?)",
                    { saleText });
            }
        } restore { name, saleText };
        // A template of the other road as the firm made it before templates said what they print: the order
        // list's reads the orders of the ids it is given and no item model, the sale road's is its standard one.
        QString made
            = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report title=\"订单明细\">\n"
                             "  <query name=\"orders\">SELECT o.`code`, o.`customer`, o.`money_sum` FROM `order` o "
                             "WHERE o.`id` IN (:ids[]) ORDER BY o.`id`</query>\n"
                             "  <body><band query=\"orders\"><p><field column=\"code\"/> "
                             "<field column=\"customer\"/></p></band></body>\n</report>\n");
        if (!sales) {
            QVERIFY(ReportStore::readFile(ReportStore::reportFilePath("sale"), &made));
            made.remove(QRegularExpression(" prints=\"[a-z]*\""));
        }
        QVERIFY(!made.contains("prints="));
        if (!mark.isEmpty())
            made.replace("<report ", QStringLiteral("<report prints=\"%1\" ").arg(mark));
        run("INSERT INTO `report` (`report_name`, `tpl_content`) VALUES (?, ?)", { name, made });
        if (!saleTemplate)
            run("DELETE FROM `report` WHERE `report_name` = 'sale'");

        if (!sales) {
            ReportWindow orders("quarn");
            QVERIFY(!orders.selectPanel()->list->selectReport(name));
            QVERIFY(orders.selectPanel()->list->selectReport("label"));
            return;
        }
        const int sale = addSale("R-6");
        SaleWindow window;
        select(*window.list(), { sale });
        window.actionPrint->trigger();
        auto* reports = window.findChild<ReportWindow*>();
        if (!saleTemplate) {
            QVERIFY(!reports || !reports->isVisible());
            QVERIFY(window.printWizard() && window.printWizard()->isVisible());
            QCOMPARE(window.printWizard()->saleIds(), QList<int> { sale });
            QVERIFY(window.printWizard()->rbSale->isChecked());
            return;
        }
        QVERIFY(reports && reports->isVisible());
        QVERIFY(!reports->selectPanel()->list->selectReport(name));
        QVERIFY(reports->selectPanel()->list->selectReport("sale"));
    }

    // A template imported through a window is of what it reads, whatever window imports it and whatever its root
    // says: one reading the orders, imported on the sale road, is not offered there (it would print the order whose
    // id is the sale's) but is to the order list; one reading only a sale's lines, imported on the order list, the
    // other way round.
    void importedTemplateIsOfWhatItReads_data()
    {
        QTest::addColumn<bool>("intoSales");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("mark");
        const QString orders = QStringLiteral("SELECT o.`code`, o.`customer` FROM `order` o WHERE o.`id` IN (:ids[])");
        const QString saleLines
            = QStringLiteral("SELECT i.`name` AS `code`, i.`count` AS `customer` FROM `sale_item` i "
                             "WHERE i.`sale_id` IN (:ids[])");
        QTest::newRow("orders into the sale window") << true << orders << QString();
        QTest::newRow("orders marked as a sale's into the sale window") << true << orders << QString("sale");
        QTest::newRow("sale lines into the order list") << false << saleLines << QString();
        QTest::newRow("sale lines marked as an order's into the order list") << false << saleLines << QString("order");
    }
    void importedTemplateIsOfWhatItReads()
    {
        QFETCH(bool, intoSales);
        QFETCH(QString, query);
        QFETCH(QString, mark);
        if (!QSqlDatabase::contains("quarn"))
            QVERIFY(QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn").open());
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        LocalSetting::setValue("report_system", QString("true"));
        const QString name = QStringLiteral("导入的模板");
        struct Restore {
            QString name;
            ~Restore()
            {
                run("DELETE FROM `report` WHERE `report_name` = ?", { name });
                QFile::remove(ReportStore::reportFilePath(name));
            }
        } restore { name };
        QTemporaryDir outside;
        const QString file = outside.filePath("template.xml");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report title=\"明细\"%1>\n"
                                   "  <query name=\"rows\">%2</query>\n"
                                   "  <body><band query=\"rows\"><p><field column=\"code\"/> "
                                   "<field column=\"customer\"/></p></band></body>\n</report>\n")
                        .arg(mark.isEmpty() ? QString() : QStringLiteral(" prints=\"%1\"").arg(mark), query)
                        .toUtf8());
        }
        const int sale = addSale("R-8");
        SaleWindow saleWindow;
        select(*saleWindow.list(), { sale });
        saleWindow.actionPrint->trigger();
        ReportWindow* saleReports = saleWindow.findChild<ReportWindow*>();
        QVERIFY(saleReports && saleReports->isVisible());
        ReportWindow orderReports("quarn");
        ReportWindow* importing = intoSales ? saleReports : &orderReports;
        ReportWindow* other = intoSales ? &orderReports : saleReports;
        DialogAnswer::handleNext<ReportAddDlg>([&](ReportAddDlg* d) {
            d->gbImport->setChecked(true);
            d->leImportFile->setText(file);
            d->leName->setText(name);
            d->pbOk->click();
        });
        importing->selectPanel()->actionAdd->trigger();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(value("SELECT COUNT(*) FROM `report` WHERE `report_name` = ?", { name }).toInt() == 1);
        for (ReportWindow* reports : { importing, other })
            reports->selectPanel()->list->refresh();
        QVERIFY(!importing->selectPanel()->list->selectReport(name));
        QVERIFY(other->selectPanel()->list->selectReport(name));
    }

    // Lines of a sale being entered stay while their workstation works on, and go at a later start when
    // the run that stored them ended without saving the sale.
    void unsavedLinesOfEndedRunsGo()
    {
        QVERIFY(WorkstationSession::hold());
        SaleForm own;
        const int ownLine = addLine(own.sale(), -1, 1, 5, QStringLiteral("配件"));
        const int saved = addSale("HX-9");
        const int savedLine = addLine(saved, -1, 1);

        QTemporaryDir dir;
        const QString file = dir.filePath("said");
        const QList<QProcess*> others
            = TestSupport::startWorkstations(1, "SALE_ABANDONER", { { "ABANDONER_FILE", file } }, this);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file) || others.first()->state() == QProcess::NotRunning, 120000);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList said = QString::fromUtf8(f.readAll()).split(' ');
        QCOMPARE(said.size(), 3);
        const QString session = said.at(0);
        const int line = said.at(1).toInt();
        const QString lineCount = QStringLiteral("SELECT COUNT(*) FROM `sale_item` WHERE `id` = ?");

        QString error;
        QVERIFY2(SaleItemModel::removeAbandoned(&error), qPrintable(error));
        QCOMPARE(value(lineCount, { line }).toInt(), 1);

        others.first()->kill();
        QVERIFY(others.first()->waitForFinished(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!WorkstationSession::isAlive(session), 60000);
        QVERIFY2(SaleItemModel::removeAbandoned(&error), qPrintable(error));
        QCOMPARE(value(lineCount, { line }).toInt(), 0);
        QCOMPARE(value(lineCount, { ownLine }).toInt(), 1);
        QCOMPARE(value(lineCount, { savedLine }).toInt(), 1);
    }

    // A run whose server went away in the middle of the entry cannot save the sale (it is told so) and
    // leaves its lines behind: the next start removes them.
    void linesOfARunThatLostTheServerGo()
    {
        QVERIFY(WorkstationSession::hold());
        QTemporaryDir dir;
        const QString file = dir.filePath("said");
        const QList<QProcess*> others = TestSupport::startWorkstations(
            1, "SALE_ABANDONER", { { "ABANDONER_FILE", file }, { "ABANDONER_SAVES", "1" } }, this);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file) || others.first()->state() == QProcess::NotRunning, 120000);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList said = QString::fromUtf8(f.readAll()).split(' ');
        QCOMPARE(said.size(), 3);
        const int line = said.at(1).toInt();
        QSqlQuery kill;
        QVERIFY(kill.exec(QString("KILL CONNECTION %1").arg(said.at(2).toLongLong())));
        others.first()->write("\n");
        others.first()->closeWriteChannel();
        QVERIFY(others.first()->waitForFinished(120000));
        QCOMPARE(others.first()->exitCode(), 0);
        QFile told(file + ".told");
        QVERIFY(told.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(told.readAll()), RecordSql::unreachableText());
        QCOMPARE(value("SELECT COUNT(*) FROM `sale_item` WHERE `id` = ?", { line }).toInt(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!WorkstationSession::isAlive(said.at(0)), 60000);
        QString error;
        QVERIFY2(SaleItemModel::removeAbandoned(&error), qPrintable(error));
        QCOMPARE(value("SELECT COUNT(*) FROM `sale_item` WHERE `id` = ?", { line }).toInt(), 0);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("SALE_ABANDONER")) {
        QApplication app(argc, argv);
        return runAbandoner();
    }
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestSaleWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_salewindows.moc"
