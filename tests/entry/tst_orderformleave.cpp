#include "designdlg.h"
#include "globalparam.h"
#include "localsetting.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "paramlistpanel.h"
#include "rowtest.h"
#include "testsupport.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

namespace {
using RowTest::query;

// The whole content of the tables a line and an order touch, to compare before and after. The
// stock document code counter is left out: a code once drawn is not given back.
QStringList snapshot()
{
    return RowTest::snapshot({ "order", "order_item", "door", "door_ext", "out_item", "step_item", "stock_out",
        "stock_out_item", "inventory" });
}

int count(const char* table)
{
    return TestSupport::rowCount(QString::fromLatin1(table));
}

double hinges()
{
    QSqlQuery q = query(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = '合页'"));
    return q.next() ? q.value(0).toDouble() : -1;
}

const char* const Formula = "设置产品('平开门'); 设置款式('PK-1');\n"
                            "设置成品门尺寸(输入高, 输入宽, 门扇数);\n"
                            "设置单价(190);\n"
                            "输出配件('合页', 门扇数 * 2, '黑', 'A', '合页');\n"
                            "设置加工描述('宽', 输入宽);\n";
}

// Leaving the order entry form with work not stored, and saving an order while its pending line cannot
// be saved: the user is asked or told, and what is stored follows the answer.
//
// Stock: 合页 A 黑 in pieces (100); lines take it out as they are saved.
class TestOrderFormLeave : public QObject, public OrderFormDriver {
    Q_OBJECT

    int designId = -1;

    // Sizes typed and the design's formula run: a line pending in the form, with its cutting list.
    void enterLine()
    {
        type("leHeight", "2000");
        type("leWidth", "1400");
        type("leCount", "2");
        field<QRadioButton>("rbDoorHole")->setChecked(true);
        field<QRadioButton>("rbByDoorHole")->setChecked(true);
        form->selectDesign();
        auto* catalogue = form->findChild<DesignDlg*>();
        QVERIFY(catalogue);
        emit catalogue->designSelected(designId);
        QCOMPARE(cuttingRows(), 1);
    }
    int cuttingRows() const { return form->findChild<QTableView*>(QStringLiteral("outItemView"))->model()->rowCount(); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        g_area_precision = 2;
        g_money_precision = 2;
        g_length_precision = 2;
        QSqlQuery q
            = query(QStringLiteral("INSERT INTO `design` (`name`, `script`, `group`) VALUES ('平开门', ?, '门')"),
                { QString::fromUtf8(Formula) });
        designId = q.lastInsertId().toInt();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        LocalSetting::setValue(QStringLiteral("inventory_warning"), false);
        for (const char* table : { "order", "order_item", "door", "door_ext", "out_item", "step_item", "stock_out",
                 "stock_out_item", "inventory" })
            query(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        query(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `quantity`, "
                             "`price_in`, `price_out`, `waring_quantity`, `money`, `use_rate`) VALUES ('合页', 'A', "
                             "'黑', '五金', '个', 100, 2, 2, 0, 200, 1)"));
        form = new OrderForm;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    // A line saved under an order that is not stored yet is lost when the form is left: the form asks
    // first, by its close button and by its cancel button alike. Yes removes the line with its rows,
    // steps and stock-out, giving the stock back; no keeps the form open and everything as it was.
    void leavingWithUnstoredLines_data()
    {
        QTest::addColumn<bool>("lineSaved");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing saved, close button") << false << "close"
                                                     << "" << true;
        QTest::newRow("line saved, close button, no") << true << "close"
                                                      << "否" << false;
        QTest::newRow("line saved, close button, yes") << true << "close"
                                                       << "是" << true;
        QTest::newRow("line saved, cancel, no") << true << "pbCancel"
                                                << "否" << false;
        QTest::newRow("line saved, cancel, yes") << true << "pbCancel"
                                                 << "是" << true;
    }
    void leavingWithUnstoredLines()
    {
        QFETCH(bool, lineSaved);
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        const QStringList empty = snapshot();
        if (lineSaved) {
            enterLine();
            click("pbSaveOrderItem");
            QCOMPARE(count("order_item"), 1);
            QCOMPARE(hinges(), 96.0);
        }
        const QStringList stored = snapshot();

        DialogScript dialogs;
        if (!answer.isEmpty())
            dialogs.then<XQuestionDlg>(
                [answer](XQuestionDlg* d) { answer == QStringLiteral("是") ? d->accept() : d->reject(); });
        if (how == QStringLiteral("close"))
            form->close();
        else
            click("pbCancel");
        QVERIFY(dialogs.finish());
        if (!answer.isEmpty())
            QVERIFY2(dialogs.lastText().contains(QStringLiteral("新添加的产品未保存")), qPrintable(dialogs.lastText()));

        QCOMPARE(form->isVisible(), !closed);
        QCOMPARE(count("order"), 0);
        if (closed) {
            QCOMPARE(snapshot(), empty);
            QCOMPARE(hinges(), 100.0);
        } else {
            QCOMPARE(snapshot(), stored);
            // Still open: the order saves with its line.
            type("leCustomer", QStringLiteral("张三"));
            click("pbSave");
            QCOMPARE(form->result(), int(QDialog::Accepted));
            QCOMPARE(count("order"), 1);
            QCOMPARE(
                query(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = (SELECT `id` FROM `order`)"))
                    .next(),
                true);
        }
    }

    // The product list opened and closed without a pick leaves the line's product name as typed.
    void productListLeavesTheTypedName()
    {
        enterLine();
        QVERIFY(field<QAbstractButton>("tbPdtSetting")->isEnabled());
        auto* name = field<QComboBox>("cbPdtName");
        QVERIFY(name && name->lineEdit());
        name->lineEdit()->setText(QStringLiteral("定制推拉门"));
        DialogAnswer::handleNext<ParamListPanel>([](ParamListPanel* panel) { panel->reject(); });
        click("tbPdtSetting");
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(name->currentText(), QStringLiteral("定制推拉门"));
    }

    // The cutting list of a line never saved goes with the form.
    void leavingDropsThePendingLinesRows()
    {
        enterLine();
        QCOMPARE(count("out_item"), 1);
        click("pbCancel");
        QVERIFY(!form->isVisible());
        QCOMPARE(count("out_item"), 0);
    }

    // The form's clear-notes button empties the notes of the pending cutting list through the list's
    // own slot and stores nothing by itself: the notes are stored with the line.
    void clearingNotesWaitsForTheLine()
    {
        enterLine();
        auto* rows = form->findChild<QTableView*>(QStringLiteral("outItemView"))->model();
        QVERIFY(rows->setData(rows->index(0, 7), QStringLiteral("钢化")));
        const QStringList before = snapshot();
        click("tbClearNote");
        QCOMPARE(rows->index(0, 7).data().toString(), QString());
        QCOMPARE(snapshot(), before);
        click("pbSaveOrderItem");
        QSqlQuery notes = query(QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `note` LIKE '%钢化%'"));
        QVERIFY(notes.next());
        QCOMPARE(notes.value(0).toInt(), 0);
        QCOMPARE(count("out_item"), 1);
    }

    // A line that cannot be removed when the form is left keeps its stock: the user is told and the form
    // stays open with the line.
    void leavingTellsWhenALineStays()
    {
        enterLine();
        click("pbSaveOrderItem");
        QCOMPARE(hinges(), 96.0);
        query(QStringLiteral("CREATE TRIGGER `keep_line` BEFORE DELETE ON `order_item` FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
        DialogScript dialogs;
        dialogs.then<XQuestionDlg>([](XQuestionDlg* d) { d->accept(); });
        dialogs.press(QStringLiteral("确定"));
        click("pbCancel");
        QVERIFY(dialogs.finish());
        query(QStringLiteral("DROP TRIGGER `keep_line`"));
        QVERIFY2(dialogs.lastText().contains(QStringLiteral("没有删除")), qPrintable(dialogs.lastText()));
        QVERIFY(form->isVisible());
        QCOMPARE(count("order_item"), 1);
        QCOMPARE(hinges(), 96.0);
    }

    // A pending line that fails its input check stops the order save: no order and no line is stored,
    // the user is told, and the form keeps what was typed, so that the order saves once it is complete.
    void pendingLineFailingItsCheckStopsTheOrder_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        QTest::newRow("price empty") << "price"
                                     << "订单没有保存";
        QTest::newRow("material notes required") << "notes"
                                                 << "未填写任何材料备注";
    }
    void pendingLineFailingItsCheckStopsTheOrder()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        enterLine();
        if (fault == QStringLiteral("price"))
            type("lePrice", QString());
        else
            field<QCheckBox>("cbNoteMust")->setChecked(true);
        type("leCustomer", QStringLiteral("张三"));
        const QString code = field<QLineEdit>("leOrderCode")->text();
        const QStringList before = snapshot();

        DialogScript dialogs;
        dialogs.then<XInfoDlg>([](XInfoDlg* d) { d->accept(); });
        click("pbSave");
        QVERIFY(dialogs.finish());
        QVERIFY2(dialogs.lastText().contains(told), qPrintable(dialogs.lastText()));

        QCOMPARE(snapshot(), before);
        QCOMPARE(count("order"), 0);
        QCOMPARE(count("order_item"), 0);
        QVERIFY(form->isVisible());
        QCOMPARE(form->result(), 0);
        QCOMPARE(field<QLineEdit>("leHeight")->text(), QStringLiteral("2000"));
        QCOMPARE(field<QLineEdit>("leWidth")->text(), QStringLiteral("1400"));
        QCOMPARE(field<QLineEdit>("lePdtCode")->text(), QStringLiteral("PK-1"));
        QCOMPARE(field<QLineEdit>("leCustomer")->text(), QStringLiteral("张三"));
        QCOMPARE(field<QLineEdit>("leOrderCode")->text(), code);
        QCOMPARE(field<QTextEdit>("teDesc")->toPlainText(), QStringLiteral("[宽:1400]"));
        QCOMPARE(cuttingRows(), 1);

        if (fault == QStringLiteral("price"))
            type("lePrice", QStringLiteral("190"));
        else
            field<QCheckBox>("cbNoteMust")->setChecked(false);
        click("pbSave");
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(count("order"), 1);
        QCOMPARE(count("order_item"), 1);
        QCOMPARE(hinges(), 96.0);
    }
};

QTEST_MAIN(TestOrderFormLeave)
#include "tst_orderformleave.moc"
