#include "programdir.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// The program folder a database test works in is a copy of the staged one: what a test writes there
// (picture caches, settings files) never changes the program folder that the build staged.
class TestTestFolder : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { TestDb::tearDown(); }

    void writesStayOutOfTheStage()
    {
        const QString stage = QDir(qEnvironmentVariable("QUARN_STAGE")).canonicalPath();
        QVERIFY(!stage.isEmpty());
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(QDir(programDir()).canonicalPath() != stage);
        // The data files are there to read.
        QVERIFY(QFile::exists(programDir() + "/schema.sql"));
        QVERIFY(QFile::exists(programDir() + "/design/example.png"));
        QVERIFY(QFileInfo(programDir() + "/quarnDesk").isExecutable());
        QVERIFY(QDir().mkpath(programDir() + "/design/pic"));
        QFile written(programDir() + "/design/pic/written-by-a-test.png");
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write("x");
        written.close();
        QVERIFY(!QFile::exists(stage + "/design/pic/written-by-a-test.png"));
    }
};

QTEST_MAIN(TestTestFolder)
#include "tst_testfolder.moc"
