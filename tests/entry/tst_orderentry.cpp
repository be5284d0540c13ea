#include "designbox.h"
#include "globalparam.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "outitemmodel.h"
#include "quickdescui.h"
#include "rowtest.h"
#include "testsupport.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
using RowTest::query;
using RowTest::rows;
using RowTest::scalar;

// The whole content of the tables an order touches, to compare before and after.
QStringList snapshot()
{
    return RowTest::snapshot({ "order", "order_item", "door", "door_ext", "out_item", "step_item", "stock_out",
        "stock_out_item", "inventory", "inventory_left" });
}
}

// The order entry form on the real database: lines typed in, priced, saved, loaded again and saved again.
class TestOrderEntry : public QObject, public OrderFormDriver {
    Q_OBJECT

    // The inputs of a line with everything the input check needs.
    void typeLine(const QString& height, const QString& width, const QString& leaves, const QString& price,
        const QString& productSize = QStringLiteral("2000*900*2"))
    {
        type("leHeight", height);
        type("leWidth", width);
        type("leCount", leaves);
        field<QComboBox>("cbPdtName")->setEditText(QStringLiteral("平开门"));
        type("lePdtCode", QStringLiteral("PK-1"));
        type("lePrice", price);
        type("lePdtSize", productSize);
        field<QTextEdit>("teDesc")->setPlainText(QStringLiteral("[宽:900]"));
    }

    QStringList lineRow(int id) const
    {
        return rows(QStringLiteral("SELECT `order_id`, `name`, `code`, `spec`, `description`, `quantity`, `unit`, "
                                   "`price`, `money`, `back`, `back_reason`, `color` FROM `order_item` WHERE `id` = ?"),
            { id });
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(TestSupport::makeProgramDir().size() > 0);
        g_area_precision = 2;
        g_money_precision = 2;
        g_length_precision = 2;
        g_left_for_install_len = 3;
        query(QStringLiteral("INSERT INTO `color` (`color`) VALUES ('白'), ('黑')"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        g_auto_inventory_stock_out = false;
        g_auto_stock_by_meter = false;
        for (const char* table : { "order", "order_item", "door", "door_ext", "out_item", "step_item", "stock_out",
                 "stock_out_item", "step_define" })
            query(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        form = new OrderForm;
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
        QVERIFY(DialogAnswer::settled());
    }

    void newFormShowsEmptyLine()
    {
        for (const char* name : { "leHeight", "leWidth", "leCount", "lePrice", "lePdtCode", "lePdtSize" })
            QVERIFY2(field<QLineEdit>(name)->text().isEmpty(), name);
        QCOMPARE(field<QLineEdit>("leSuitCount")->text(), QStringLiteral("1"));
        QCOMPARE(field<QLineEdit>("leAreaLimt")->text(), QStringLiteral("0"));
        QCOMPARE(field<QPushButton>("designBox")->text(), QStringLiteral("点击选择计算公式"));
        QVERIFY(!field<QGroupBox>("gbMake")->isEnabled());
        for (const char* name : { "tbAddOutItem", "tbDelOutItem", "tbEditScript", "tbSelectInnerBarScript" })
            QVERIFY2(!field<QToolButton>(name)->isEnabled(), name);
        QVERIFY(form->currentItemId() < 0);
        QVERIFY(form->orderId() < 0);
        QVERIFY(form->currentItemId() != form->orderId());
        QCOMPARE(field<QDateEdit>("deOrderDate")->date(), QDate::currentDate());
        QVERIFY(!field<QLineEdit>("leOrderCode")->text().isEmpty());

        // The processing group opens once all three sizes are typed, and stays open.
        type("leHeight", "2000");
        type("leWidth", "1400");
        QVERIFY(!field<QGroupBox>("gbMake")->isEnabled());
        type("leCount", "2");
        QVERIFY(field<QGroupBox>("gbMake")->isEnabled());
        type("leHeight", "");
        QVERIFY(field<QGroupBox>("gbMake")->isEnabled());
    }

    // A canned description picked from the form's one quick-description window lands as a new
    // paragraph of the line's processing description, after what was typed.
    void quickDescriptionAppends()
    {
        query(QStringLiteral("DELETE FROM `quick_desc`"));
        query(QStringLiteral("INSERT INTO `quick_desc` (`desc`) VALUES ('双层中空玻璃 \"5+9+5\"')"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        type("leHeight", "2000");
        type("leWidth", "1400");
        type("leCount", "1");
        field<QTextEdit>("teDesc")->setPlainText(QStringLiteral("已有描述"));
        field<QPushButton>("pbQuickDesc")->click();
        QuickDescUi* dock = form->findChild<QuickDescUi*>();
        QVERIFY(dock);
        QVERIFY(dock->isFloating());
        QVERIFY(dock->isVisible());
        QTreeView* view = dock->findChild<QTreeView*>();
        QVERIFY(view && view->model()->rowCount() == 1);
        const QModelIndex text = view->model()->index(0, 1);
        view->setCurrentIndex(text);
        emit view->doubleClicked(text);
        QVERIFY(!dock->isVisible());
        QCOMPARE(field<QTextEdit>("teDesc")->toPlainText(), QStringLiteral("已有描述\n双层中空玻璃 \"5+9+5\""));
        field<QPushButton>("pbQuickDesc")->click();
        QCOMPARE(form->findChildren<QuickDescUi*>().size(), 1);
        QVERIFY(dock->isVisible());
    }

    // Pricing by each rule, as a user would read it off the saved line.
    void pricing_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("door");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("suits");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("expected");
        QTest::newRow("door hole") << "rbByDoorHole" << false << "2000*900*2"
                                   << "1"
                                   << "0"
                                   << "2.8|平方|532";
        QTest::newRow("door: leaves count") << "rbByDoorHole" << true << "2000*900*2"
                                            << "1"
                                            << "0"
                                            << "5.6|平方|1064";
        QTest::newRow("hole below the minimum, two suits") << "rbByDoorHole" << false << "2000*900*2"
                                                           << "2"
                                                           << "3.5"
                                                           << "7|平方|1330";
        QTest::newRow("leaves") << "rbByCount" << false << "2000*900*2"
                                << "3"
                                << "0"
                                << "0|平方|380";
        QTest::newRow("perimeter") << "rbByOther" << false << "2000*900*2"
                                   << "2"
                                   << "0"
                                   << "11.6|米|2204";
        QTest::newRow("perimeter of no size") << "rbByOther" << false << ""
                                              << "1"
                                              << "0"
                                              << "0|米|0";
        QTest::newRow("finished door raised per leaf") << "rbByProductDoor" << false << "2000*900*2"
                                                       << "1"
                                                       << "2"
                                                       << "4|平方|760";
    }
    void pricing()
    {
        QFETCH(QString, rule);
        QFETCH(bool, door);
        QFETCH(QString, size);
        QFETCH(QString, suits);
        QFETCH(QString, minimum);
        QFETCH(QString, expected);
        typeLine("2000", "1400", "2", "190", size);
        type("leSuitCount", suits);
        type("leAreaLimt", minimum);
        field<QRadioButton>(door ? "rbDoor" : "rbDoorHole")->setChecked(true);
        field<QRadioButton>(rule.toLatin1().constData())->setChecked(true);
        click("pbSaveOrderItem");
        const QStringList stored
            = rows(QStringLiteral("SELECT `quantity`, `unit`, `money` FROM `order_item` WHERE `order_id` = ?"),
                { form->orderId() });
        QCOMPARE(stored, QStringList { expected });
        // The form is ready for the next line.
        QVERIFY(field<QLineEdit>("leHeight")->text().isEmpty());
        QVERIFY(form->currentLineId() < 0);
    }

    void missingInputStopsTheLine()
    {
        typeLine("2000", "", "2", "190");
        click("pbSaveOrderItem");
        QCOMPARE(field<QLineEdit>("leWidth")->styleSheet(), QStringLiteral("background-color: rgb(255, 176, 178);"));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order_item")), 0);
        type("leWidth", "1400");
        type("lePrice", "");
        click("pbSaveOrderItem");
        QVERIFY(field<QLineEdit>("leWidth")->styleSheet().isEmpty());
        QVERIFY(!field<QLineEdit>("lePrice")->styleSheet().isEmpty());
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order_item")), 0);
    }

    // A stored line loaded into the editor comes back with every choice it was saved with, so that saving
    // it again unchanged changes nothing.
    void loadedLineSavesUnchanged_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("door");
        QTest::addColumn<bool>("rework");
        QTest::addColumn<bool>("transom");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("price");
        QTest::newRow("door hole") << "rbByDoorHole" << false << false << false << "0"
                                   << "190";
        QTest::newRow("door, rework, transom") << "rbByDoorHole" << true << true << true << "0"
                                               << "190.123456789";
        QTest::newRow("minimum area") << "rbByDoorHole" << false << false << false << "3.1"
                                      << "200";
        QTest::newRow("finished door with minimum") << "rbByProductDoor" << false << false << true << "1.5"
                                                    << "88.8";
        QTest::newRow("leaves") << "rbByCount" << true << false << false << "0"
                                << "190";
        QTest::newRow("perimeter") << "rbByOther" << false << true << false << "0"
                                   << "33.3";
    }
    void loadedLineSavesUnchanged()
    {
        QFETCH(QString, rule);
        QFETCH(bool, door);
        QFETCH(bool, rework);
        QFETCH(bool, transom);
        QFETCH(QString, minimum);
        QFETCH(QString, price);
        typeLine("2000", "1400", "2", price);
        field<QRadioButton>(door ? "rbDoor" : "rbDoorHole")->setChecked(true);
        field<QRadioButton>(rule.toLatin1().constData())->setChecked(true);
        field<QCheckBox>("cbBack")->setChecked(rework);
        field<QGroupBox>("gbUpWindow")->setChecked(transom);
        if (transom)
            type("leUpWindow", "400");
        type("leAreaLimt", minimum);
        field<QComboBox>("cbColor")->setCurrentText(QStringLiteral("黑"));
        if (rework)
            DialogAnswer::handleNext<QInputDialog>([](QInputDialog* d) {
                d->setTextValue(QStringLiteral("尺寸错"));
                d->accept();
            });
        click("pbSaveOrderItem");
        const int id = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item`")).toInt();
        const QStringList before = snapshot();

        // Another line's choices stand in the form when the stored one is loaded.
        field<QRadioButton>(door ? "rbDoorHole" : "rbDoor")->setChecked(true);
        field<QRadioButton>(rule == "rbByCount" ? "rbByOther" : "rbByCount")->setChecked(true);
        field<QCheckBox>("cbBack")->setChecked(!rework);
        field<QGroupBox>("gbUpWindow")->setChecked(!transom);
        type("leAreaLimt", "9");
        form->selectItemRow(0);
        QCOMPARE(form->currentLineId(), id);
        QVERIFY(field<QToolButton>("tbEditOrderItem")->isChecked());
        QCOMPARE(field<QRadioButton>("rbDoor")->isChecked(), door);
        QCOMPARE(field<QRadioButton>(rule.toLatin1().constData())->isChecked(), true);
        QCOMPARE(field<QCheckBox>("cbBack")->isChecked(), rework);
        QCOMPARE(field<QGroupBox>("gbUpWindow")->isChecked(), transom);
        QCOMPARE(field<QLineEdit>("lePrice")->text(), price);
        QCOMPARE(field<QComboBox>("cbColor")->currentText(), QStringLiteral("黑"));

        if (rework)
            DialogAnswer::handleNext<QInputDialog>([](QInputDialog* d) {
                QCOMPARE(d->textValue(), QStringLiteral("尺寸错"));
                d->accept();
            });
        click("pbSaveOrderItem");
        QCOMPARE(snapshot(), before);
    }
};

QTEST_MAIN(TestOrderEntry)
#include "tst_orderentry.moc"
