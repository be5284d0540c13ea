/*
 * Drives the database repair dialog against a test database: each test puts a statement in the
 * box, clicks the repair button and checks the message shown, the error box and whether the button
 * stays enabled. The answer to the message is set up before the click, because click() returns
 * only after the connected slots have run. Qt Test runs the slots in declaration order on one
 * shared database, so rows written by one test remain for the later ones.
 */
#include "dbsqlrepairdlg.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

class TestSqlCmd : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void emptyCommandNeverReachesTheServer()
    {
        DbSqlRepairDlg dlg;
        DialogAnswer::press("确定");
        dlg.pbRepair->click();
        QVERIFY(DialogAnswer::lastText().contains("数据库修复失败"));
        // No server text here, unlike the failed UPDATE in the next test, tells a refused empty
        // command from one the server rejected.
        QVERIFY(dlg.teError->toPlainText().isEmpty());
        QVERIFY(dlg.pbRepair->isEnabled());
    }

    void failureShowsTheServerTextThenSuccessDisablesRepair()
    {
        DbSqlRepairDlg dlg;
        dlg.teCmd->setPlainText("UPDATE `no_such_table` SET x = 1");
        DialogAnswer::press("确定");
        dlg.pbRepair->click();
        QVERIFY(DialogAnswer::lastText().contains("数据库修复失败，该问题可能已经修复，或命令输入有误"));
        const QString error = dlg.teError->toPlainText();
        QVERIFY(error.contains("no_such_table"));
        QVERIFY(dlg.pbRepair->isEnabled());

        dlg.teCmd->setPlainText("INSERT INTO `parameter` (`pname`, `pvalue`) VALUES ('repair_probe', '1')");
        DialogAnswer::press("确定");
        dlg.pbRepair->click();
        QVERIFY(DialogAnswer::lastText().contains("数据修复成功"));
        QVERIFY(!dlg.pbRepair->isEnabled());
        // Success leaves the earlier error text in place.
        QCOMPARE(dlg.teError->toPlainText(), error);
        QSqlQuery q;
        // Reads the table itself, so the success message alone is not enough to pass.
        QVERIFY(q.exec("SELECT COUNT(*) FROM `parameter` WHERE `pname` = 'repair_probe'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // The statement is typed in the code editor, with line numbers, and runs as typed over lines.
    void statementBoxIsTheCodeEditor()
    {
        DbSqlRepairDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.teCmd->lineNumberArea()->isVisible());
        QVERIFY(dlg.teCmd->lineNumberArea()->width() > 0);
        // The row comes from the INSERT of the previous test; the newline makes the two blocks
        // counted below.
        dlg.teCmd->setPlainText("UPDATE `parameter`\nSET `pvalue` = '2' WHERE `pname` = 'repair_probe'");
        QCOMPARE(dlg.teCmd->blockCount(), 2);
        DialogAnswer::press("确定");
        dlg.pbRepair->click();
        QVERIFY(DialogAnswer::lastText().contains("数据修复成功"));
    }

    void selectCountsAsSuccess()
    {
        DbSqlRepairDlg dlg;
        dlg.teCmd->setPlainText("SELECT * FROM `parameter`");
        DialogAnswer::press("确定");
        dlg.pbRepair->click();
        QVERIFY(DialogAnswer::lastText().contains("数据修复成功"));
        QVERIFY(!dlg.pbRepair->isEnabled());
    }
};

QTEST_MAIN(TestSqlCmd)
#include "tst_sqlcmd.moc"
