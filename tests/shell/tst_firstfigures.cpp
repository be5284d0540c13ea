#include "mainwindow.h"
#include "moneytext.h"
#include "statisticpanel.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

// The figures a freshly started program shows first, in a process that has read nothing of the firm's
// settings yet: every test here starts from that state, so each runs as the only one of its process.
class TestFirstFigures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QVERIFY(TestSupport::exec("INSERT INTO `manufacturer` (`name`) VALUES ('华美门窗')"));
        UserModel::currentUser()->loadByName("tramb");
        // Cents at the money precision; the other precisions set apart from it.
        QVERIFY(TestSupport::exec("DELETE FROM `parameter` WHERE `pname` IN ('money_precision', "
                                  "'length_precision', 'area_precision')"));
        TestSupport::storeParameter("money_precision", 2);
        TestSupport::storeParameter("length_precision", 0);
        TestSupport::storeParameter("area_precision", 3);
        QVERIFY(TestSupport::exec(
            "INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`) VALUES "
            "('A', '张三', CURDATE(), 149382714.59, 1234567.49), ('B', '李四', CURDATE(), 1000.29, 0)"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // The morning's first look at the brief statistics: the firm's cents, without a refresh.
    void dockShowsCentsFromTheStart()
    {
        // Nothing is formatted before the firm's settings are read.
        QTest::failOnWarning(QRegularExpression("used before the firm's parameters were read"));
        MainWindow window;
        StatisticPanel& dock = *window.statisticPanel;
        QTRY_COMPARE(dock.leMoneySum->text(), QString("149383714.88"));
        QCOMPARE(dock.leMoneyGet->text(), QString("1234567.49"));
        QCOMPARE(dock.leMoneyLeft->text(), QString("148149147.39"));
        // What any window formats as money after the start is at the same precision.
        QCOMPARE(MoneyText::money(0.5), QString("0.50"));
    }
};

QTEST_MAIN(TestFirstFigures)
#include "tst_firstfigures.moc"
