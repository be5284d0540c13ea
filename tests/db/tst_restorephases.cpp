#include "restorehangtest.h"

#include <QApplication>
#include <QtTest>

// Every phase of a restore left by 取消, or by the server stopping (its process, not killed) and 取消 once the restore
// waits for it: each ends in the state its row names, and the restore says so.
class TstRestorePhases : public QObject, RestoreHangFixture {
    Q_OBJECT
private slots:
    void initTestCase() { prepare(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void everyPhaseEveryWayOut_data() { RestoreHangFixture::everyPhaseEveryWayOut_data({ "cancel", "stopped" }); }
    void everyPhaseEveryWayOut() { RestoreHangFixture::everyPhaseEveryWayOut(); }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kProgramVariable))
        return runProgram(argc, argv);
    QApplication app(argc, argv);
    TstRestorePhases test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restorephases.moc"
