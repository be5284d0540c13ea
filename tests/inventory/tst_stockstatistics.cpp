#include "inventorycheckform.h"
#include "inventorycheckpanel.h"
#include "inventorycheckview.h"
#include "inventorytest.h"
#include "inventoryview.h"
#include "inventorywindow.h"
#include "stainventory.h"
#include "usermodel.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlTableModel>
#include <QtTest>

#include <algorithm>

using namespace InventoryTest;

namespace {
const QDate kToday = QDate::currentDate();

int document(const char* table, const char* dateColumn, const QString& code, const QDate& day, double money)
{
    return run(QStringLiteral("INSERT INTO `%1` (`code`, `%2`, `money`, `handler`) VALUES (?, ?, ?, '王')")
                   .arg(QLatin1String(table), QLatin1String(dateColumn)),
        { code, day, money })
        .lastInsertId()
        .toInt();
}

void line(
    const char* table, const char* documentColumn, int documentId, const QString& name, double quantity, double money)
{
    run(QStringLiteral("INSERT INTO `%1` (`%2`, `inventory_id`, `name`, `spec`, `color`, `quantity`, `money`) VALUES "
                       "(?, 0, ?, '60', '白', ?, ?)")
            .arg(QLatin1String(table), QLatin1String(documentColumn)),
        { documentId, name, quantity, money });
}

// Whether the dock's lists and their totals, which come from the lists' own threads, are in.
bool read(const StaInventory& dock)
{
    return TestSupport::waitForList(dock.basicTable())
        && (!dock.detailTable() || TestSupport::waitForList(dock.detailTable()));
}

QStringList column(QTableView* view, const QString& name)
{
    auto* model = qobject_cast<QSqlTableModel*>(view->model());
    QStringList out;
    XSqlTabelModel::fetchAll(model);
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, model->fieldIndex(name)).data().toString();
    out.sort();
    return out;
}

// The column as listed, every page of it.
QStringList listed(QTableView* view, const QString& name)
{
    auto* model = qobject_cast<QSqlTableModel*>(view->model());
    XSqlTabelModel::fetchAll(model);
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, model->fieldIndex(name)).data().toString();
    return out;
}
}

// The inventory statistics dock against sums worked out by hand, and the warehouse window's commands
// that open the check form, the check history and the statistics.
//
// Items: 框料 (100 × 12.5 = 1250), 玻璃 (3 × 0.333 = 0.999), 合页 (0): 1250.999 in all. Stock-in documents: RK1 today
// 100.25 (lines 框料 4 / 50.1, 玻璃 1.5 / 50.15), RK2 ten days ago 20, RK3 two months ago 300. Stock-out: CK1
// yesterday 7.5 (line 框料 2 / 7.5), CK2 a year ago 1000.
class TestStockStatistics : public QObject {
    Q_OBJECT

    int frame = -1;
    int rk1 = -1;
    int ck1 = -1;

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
        i.priceOut = 12.5;
        frame = addItem(i);
        Item glass;
        glass.name = "玻璃";
        glass.quantity = 3;
        glass.priceOut = 0.333;
        addItem(glass);
        Item hinge;
        hinge.name = "合页";
        hinge.quantity = 0;
        addItem(hinge);
        rk1 = document("stock_in", "in_date", "RK1", kToday, 100.25);
        line("stock_in_item", "stock_in_id", rk1, "框料", 4, 50.1);
        line("stock_in_item", "stock_in_id", rk1, "玻璃", 1.5, 50.15);
        const int rk2 = document("stock_in", "in_date", "RK2", kToday.addDays(-10), 20);
        line("stock_in_item", "stock_in_id", rk2, "框料", 0.1, 20);
        document("stock_in", "in_date", "RK3", kToday.addMonths(-2), 300);
        ck1 = document("stock_out", "out_date", "CK1", kToday.addDays(-1), 7.5);
        line("stock_out_item", "stock_out_id", ck1, "框料", 2, 7.5);
        document("stock_out", "out_date", "CK2", kToday.addYears(-1), 1000);
    }

    // A new dock: every item with the total of its stock money, no detail box, no period.
    void currentStock()
    {
        StaInventory dock;
        QVERIFY(read(dock));
        QVERIFY(dock.isFloating());
        QCOMPARE(dock.currentMode(), int(StaInventory::CurrentStock));
        QCOMPARE(dock.lMoney->text(), QString("1251.00元"));
        QCOMPARE(dock.basicTable()->rowCount(), 3);
        QVERIFY(dock.gbExt->isHidden());
        QVERIFY(!dock.deFrom->isEnabled() && !dock.deTo->isEnabled() && !dock.cbMonth->isEnabled());
        QVERIFY(dock.tbShowAll->isHidden());
        QCOMPARE(dock.view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(dock.viewExt->editTriggers(), QAbstractItemView::NoEditTriggers);
        dock.leKeywords->setText("框");
        QVERIFY(read(dock));
        QCOMPARE(dock.lMoney->text(), QString("1250.00元"));
        dock.leKeywords->setText("O'Neil%");
        QVERIFY(read(dock));
        QCOMPARE(dock.basicTable()->rowCount(), 0);
        QCOMPARE(dock.lMoney->text(), QString("0.00元"));
        // A click in the item list shows nothing more.
        dock.leKeywords->clear();
        QVERIFY(read(dock));
        dock.view->setCurrentIndex(dock.basicTable()->index(0, 1));
        QTest::mouseClick(
            dock.view->viewport(), Qt::LeftButton, {}, dock.view->visualRect(dock.view->currentIndex()).center());
        QVERIFY(dock.gbExt->isHidden());
    }

    // Stock-in and stock-out statistics over the period (a month back at first), the lines of a clicked
    // document or of a line search, and the totals of every listing.
    void documents_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("months");
        QTest::addColumn<QStringList>("widerCodes");
        QTest::addColumn<QString>("widerTotal");
        QTest::newRow("stock-in") << true << QStringList { "RK1", "RK2" } << "120.25元"
                                  << "3" << QStringList { "RK1", "RK2", "RK3" } << "420.25元";
        QTest::newRow("stock-out") << false << QStringList { "CK1" } << "7.50元"
                                   << "36" << QStringList { "CK1", "CK2" } << "1007.50元";
    }
    void documents()
    {
        QFETCH(bool, in);
        QFETCH(QStringList, codes);
        QFETCH(QString, total);
        QFETCH(QString, months);
        QFETCH(QStringList, widerCodes);
        QFETCH(QString, widerTotal);
        StaInventory dock;
        QVERIFY(read(dock));
        (in ? dock.rbStockIn : dock.rbStockOut)->click();
        QVERIFY(read(dock));
        QCOMPARE(dock.currentMode(), int(in ? StaInventory::StockIn : StaInventory::StockOut));
        QVERIFY(!dock.gbExt->isHidden());
        QVERIFY(dock.deFrom->isEnabled());
        QCOMPARE(dock.deFrom->date(), kToday.addMonths(-1));
        QCOMPARE(column(dock.view, "code"), codes);
        QCOMPARE(dock.lMoney->text(), total);
        QVERIFY(dock.leMoneyExt->text().isEmpty());
        QCOMPARE(dock.detailTable()->rowCount(), 0);

        // A click on a document lists its lines with their totals.
        const int row = column(dock.view, "code").indexOf(in ? "RK1" : "CK1");
        QSqlTableModel* basic = dock.basicTable();
        int at = -1;
        for (int r = 0; r < basic->rowCount(); ++r)
            if (basic->index(r, basic->fieldIndex("code")).data().toString() == (in ? "RK1" : "CK1"))
                at = r;
        QVERIFY(row >= 0 && at >= 0);
        const QModelIndex cell = basic->index(at, basic->fieldIndex("code"));
        dock.view->setCurrentIndex(cell);
        QTest::mouseClick(dock.view->viewport(), Qt::LeftButton, {}, dock.view->visualRect(cell).center());
        QVERIFY(read(dock));
        QCOMPARE(column(dock.viewExt, "name"), in ? (QStringList { "框料", "玻璃" }) : QStringList { "框料" });
        QCOMPARE(dock.leQuantityExt->text(), QString(in ? "5.5" : "2"));
        QCOMPARE(dock.leMoneyExt->text(), QString(in ? "100.25" : "7.50"));

        // The line search over the period's documents.
        dock.leKeywordExt->setText("框料");
        QVERIFY(read(dock));
        QCOMPARE(column(dock.viewExt, "name"), in ? (QStringList { "框料", "框料" }) : QStringList { "框料" });
        QCOMPARE(dock.leQuantityExt->text(), QString(in ? "4.1" : "2"));
        QCOMPARE(dock.leMoneyExt->text(), QString(in ? "70.10" : "7.50"));

        // A wider period from the month box.
        dock.cbMonth->setCurrentText(months);
        QVERIFY(read(dock));
        QCOMPARE(dock.deFrom->date(), kToday.addMonths(-months.toInt()));
        QCOMPARE(column(dock.view, "code"), widerCodes);
        QCOMPARE(dock.lMoney->text(), widerTotal);
        // A keyword narrows the documents, typed literally.
        dock.leKeywords->setText(in ? "RK3" : "CK2");
        QVERIFY(read(dock));
        QCOMPARE(column(dock.view, "code"), QStringList { in ? "RK3" : "CK2" });
        dock.leKeywords->setText("%");
        QVERIFY(read(dock));
        QCOMPARE(dock.lMoney->text(), QString("0.00元"));
    }

    // A period of more documents than a list's page, entered out of date order (one back-dated after later
    // ones), with documents before and after it: each of the period's documents listed once, by day and as
    // entered within a day, and the total of them all.
    void periodOfManyDocuments_data()
    {
        QTest::addColumn<bool>("in");
        QTest::newRow("stock-in") << true;
        QTest::newRow("stock-out") << false;
    }
    void periodOfManyDocuments()
    {
        QFETCH(bool, in);
        const char* table = in ? "stock_in" : "stock_out";
        const char* dateColumn = in ? "in_date" : "out_date";
        clearStock();
        struct Entered {
            QDate day;
            int order;
            QString code;
        };
        QList<Entered> period;
        double total = 0;
        for (int i = 0; i < 300; ++i) {
            // Days of the last four weeks in a scattered order, two documents a day on most of them.
            const QDate day = kToday.addDays(-((i * 7) % 29));
            const QString code = QStringLiteral("D%1").arg(i);
            const double money = 1.25 * (i + 1);
            document(table, dateColumn, code, day, money);
            period << Entered { day, i, code };
            total += money;
        }
        document(table, dateColumn, "before", kToday.addMonths(-1).addDays(-1), 1000);
        document(table, dateColumn, "after", kToday.addDays(1), 2000);
        document(table, dateColumn, "late", kToday.addDays(-20), 0.5);
        period << Entered { kToday.addDays(-20), 300, QStringLiteral("late") };
        total += 0.5;
        std::sort(period.begin(), period.end(),
            [](const Entered& a, const Entered& b) { return a.day != b.day ? a.day < b.day : a.order < b.order; });
        QStringList expected;
        for (const Entered& e : period)
            expected << e.code;

        StaInventory dock;
        QVERIFY(read(dock));
        (in ? dock.rbStockIn : dock.rbStockOut)->click();
        QVERIFY(read(dock));
        QCOMPARE(listed(dock.view, "code"), expected);
        QCOMPARE(dock.lMoney->text(), QString::number(total, 'f', 2) + QStringLiteral("元"));

        // A wider period reads its first page and its total on the list's own thread: the window's connection sends
        // nothing.
        const qlonglong before = TestSupport::statementsSent();
        dock.cbMonth->setCurrentText("3");
        QVERIFY(read(dock));
        QCOMPARE(TestSupport::statementsSent() - before, 0);
        QCOMPARE(dock.lMoney->text(), QString::number(total + 1000, 'f', 2) + QStringLiteral("元"));
    }

    // Switching between stock-in and stock-out statistics: the detail totals follow the lines shown.
    void detailTotalsFollowTheSwitch()
    {
        StaInventory dock;
        QVERIFY(read(dock));
        dock.rbStockIn->click();
        QVERIFY(read(dock));
        dock.leKeywordExt->setText("框料");
        QVERIFY(read(dock));
        QCOMPARE(dock.leQuantityExt->text(), QString("4.1"));
        QCOMPARE(dock.leMoneyExt->text(), QString("70.10"));
        // The stock-out lines were never listed: no totals.
        dock.rbStockOut->click();
        QVERIFY(read(dock));
        QCOMPARE(dock.detailTable()->rowCount(), 0);
        QVERIFY(dock.leQuantityExt->text().isEmpty());
        QVERIFY(dock.leMoneyExt->text().isEmpty());
        dock.leKeywordExt->setText("框");
        QVERIFY(read(dock));
        QCOMPARE(dock.leQuantityExt->text(), QString("2"));
        QCOMPARE(dock.leMoneyExt->text(), QString("7.50"));
        // Back to the stock-in lines as they were listed.
        dock.rbStockIn->click();
        QVERIFY(read(dock));
        QCOMPARE(column(dock.viewExt, "name"), (QStringList { "框料", "框料" }));
        QCOMPARE(dock.leQuantityExt->text(), QString("4.1"));
        QCOMPARE(dock.leMoneyExt->text(), QString("70.10"));
    }

    // The month box: a number of months back from the end day; no number, no months.
    void monthBox()
    {
        StaInventory dock;
        QVERIFY(read(dock));
        dock.rbStockIn->click();
        QVERIFY(read(dock));
        dock.cbMonth->setCurrentIndex(3);
        QVERIFY(read(dock));
        QCOMPARE(dock.deFrom->date(), dock.deTo->date().addMonths(-3));
        // Letters are refused naming the box, never taken as 0 months.
        DialogAnswer::press("确定");
        dock.cbMonth->setEditText("abc");
        QVERIFY(read(dock));
        QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("只能是不小于0的整数:abc")),
            qPrintable(DialogAnswer::lastText()));
        QCOMPARE(dock.deFrom->date(), dock.deTo->date().addMonths(-3));
        dock.cbMonth->setEditText("0");
        QVERIFY(read(dock));
        QCOMPARE(dock.deFrom->date(), dock.deTo->date());
        QCOMPARE(column(dock.view, "code"), QStringList { "RK1" });
    }

    // The warehouse window: the check command counts the current item through the form and tells the
    // history; the history and the statistics open once and are shown again.
    void windowCommands()
    {
        InventoryWindow window;
        window.show();
        InventoryView* items = window.itemView();
        int row = items->rowOfId(frame);
        QVERIFY(row >= 0);
        items->setCurrentIndex(items->model()->index(row, 1));

        window.findChild<QAction*>("aCheckLog")->trigger();
        InventoryCheckPanel* history = window.checkHistory();
        QVERIFY(history);
        QTRY_VERIFY(history->isVisible());
        QCOMPARE(history->view->model()->rowCount(), 0);

        QSignalSpy done(items, &InventoryView::checkDone);
        DialogAnswer::handleNext<InventoryCheckForm>([](InventoryCheckForm* f) {
            f->leActualQuantity->setText("98");
            f->pbSave->click();
        });
        window.findChild<QPushButton*>("pbCheck")->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(done.count(), 1);
        QCOMPARE(quantity(frame), 98.0);
        QCOMPARE(history->view->model()->rowCount(), 1);

        // Nothing current: the user is told.
        items->setCurrentIndex(QModelIndex());
        DialogAnswer::press("OK");
        window.findChild<QAction*>("aCheck")->trigger();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择要盘点的物料"));

        history->close();
        window.findChild<QAction*>("aCheckLog")->trigger();
        QCOMPARE(window.checkHistory(), history);
        QTRY_VERIFY(history->isVisible());

        window.findChild<QPushButton*>("pbStatistic")->click();
        StaInventory* sums = window.statisticsDock();
        QVERIFY(sums);
        QTRY_VERIFY(sums->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(sums->lMoney->text(), QString("1226.00元"), 60000);
        sums->pbClose->click();
        QTRY_VERIFY(!sums->isVisible());
        window.findChild<QAction*>("aStatistic")->trigger();
        QCOMPARE(window.statisticsDock(), sums);
        QTRY_VERIFY(sums->isVisible());
    }
};

QTEST_MAIN(TestStockStatistics)
#include "tst_stockstatistics.moc"
