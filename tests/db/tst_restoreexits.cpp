#include "restorehangtest.h"

#include <QApplication>
#include <QtTest>

// Every phase of a restore left by the server killed, or by the program killed outright (kill -9) while the restore
// waits for a stopped server: each ends in the state its row names once the server answers again.
class TstRestoreExits : public QObject, RestoreHangFixture {
    Q_OBJECT
private slots:
    void initTestCase() { prepare(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void everyPhaseEveryWayOut_data() { RestoreHangFixture::everyPhaseEveryWayOut_data({ "killed", "ended" }); }
    void everyPhaseEveryWayOut() { RestoreHangFixture::everyPhaseEveryWayOut(); }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kProgramVariable))
        return runProgram(argc, argv);
    QApplication app(argc, argv);
    TstRestoreExits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restoreexits.moc"
