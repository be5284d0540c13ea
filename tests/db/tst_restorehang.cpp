#include "restorehangtest.h"

#include <QApplication>
#include <QtTest>

// A restore whose server stops answering (the process stopped, not killed) at any point: 取消 gives the window back
// within the program's own limits, the data is as it was once the server answers again, and nothing of the restore
// is left. And a restore that runs is left alone by a login's cleanup.
class TstRestoreHang : public QObject, RestoreHangFixture {
    Q_OBJECT
private slots:
    void initTestCase() { prepare(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void cancelWhileTheServerHangs_data() { RestoreHangFixture::cancelWhileTheServerHangs_data(); }
    void cancelWhileTheServerHangs() { RestoreHangFixture::cancelWhileTheServerHangs(); }
    void cancelWhileTheFileIsRead() { RestoreHangFixture::cancelWhileTheFileIsRead(); }
    void programEndedBeforeTheServerAnswers_data() { RestoreHangFixture::programEndedBeforeTheServerAnswers_data(); }
    void programEndedBeforeTheServerAnswers() { RestoreHangFixture::programEndedBeforeTheServerAnswers(); }
    void loginDuringARestoreLeavesItAlone() { RestoreHangFixture::loginDuringARestoreLeavesItAlone(); }
    void saveDuringALoginsCleanupGoesThrough() { RestoreHangFixture::saveDuringALoginsCleanupGoesThrough(); }
    void swapSentToAStoppedServer_data() { RestoreHangFixture::swapSentToAStoppedServer_data(); }
    void swapSentToAStoppedServer() { RestoreHangFixture::swapSentToAStoppedServer(); }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kProgramVariable))
        return runProgram(argc, argv);
    QApplication app(argc, argv);
    TstRestoreHang test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restorehang.moc"
