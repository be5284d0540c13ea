#include "testsupport.h"
#include "xsqltabelmodel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTimeZone>
#include <QtTest>

#include <cstdio>

namespace {
const QString kZoneFile = QStringLiteral("/etc/localtime");
// Set for a child run that only says what TZ the program's start left.
const char* const kReportZone = "QUARN_TEST_REPORT_TZ";

bool exec(const QString& sql)
{
    QSqlQuery q;
    return q.exec(sql);
}
}

// Times a list reads from the database are the system's local times, its zone read once for the program.
class TestLocalTime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(exec(QStringLiteral("CREATE TABLE shift (id INT AUTO_INCREMENT PRIMARY KEY, at DATETIME)")));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // The zone the program's start leaves in TZ, read by a child run of this program in the given environment:
    // the zone file named when TZ was not set, and a TZ the user set kept as it is, whatever this machine's TZ.
    void systemZoneNamedOnce_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("named");
        QTest::newRow("not set") << false << QString() << QStringLiteral(":") + kZoneFile;
        QTest::newRow("a zone") << true << QStringLiteral("Asia/Shanghai") << QStringLiteral("Asia/Shanghai");
        QTest::newRow("a rule") << true << QStringLiteral("UTC0") << QStringLiteral("UTC0");
        QTest::newRow("empty") << true << QString() << QString();
    }
    void systemZoneNamedOnce()
    {
        QFETCH(bool, set);
        QFETCH(QString, given);
        QFETCH(QString, named);
        if (!set && !QFileInfo::exists(kZoneFile))
            QSKIP("no zone file: local times are universal times without a look-up");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TZ"));
        if (set)
            environment.insert(QStringLiteral("TZ"), given);
        environment.insert(QString::fromLatin1(kReportZone), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("TZ=") + named);
    }

    void timesInTheSystemZone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("winter") << QStringLiteral("2026-01-15 08:30:00");
        QTest::newRow("summer") << QStringLiteral("2026-07-15 20:45:10");
        QTest::newRow("midnight") << QStringLiteral("2026-12-16 00:00:00");
    }

    void timesInTheSystemZone()
    {
        // The zone the file names, as the system's tools read it.
        const QString target = QFileInfo(kZoneFile).symLinkTarget();
        const qsizetype at = target.indexOf(QLatin1String("zoneinfo/"));
        if (at < 0)
            QSKIP("the zone file names no zone");
        const QTimeZone zone(target.mid(at + 9).toLatin1());
        QVERIFY(zone.isValid());
        QFETCH(QString, text);
        QVERIFY(exec(QStringLiteral("DELETE FROM shift")));
        QVERIFY(exec(QStringLiteral("INSERT INTO shift (at) VALUES ('%1')").arg(text)));
        XSqlTabelModel list;
        list.setTable(QStringLiteral("shift"));
        list.setReadInPages(true);
        QVERIFY(list.select());
        QCOMPARE(list.rowCount(), 1);
        const QDateTime read = list.index(0, 1).data().toDateTime();
        QCOMPARE(read.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), text);
        // A zone the user named in TZ is the program's zone; otherwise the zone file's.
        if (qgetenv("TZ") == QByteArray(":") + kZoneFile.toLatin1()) {
            QCOMPARE(read.offsetFromUtc(), zone.offsetFromUtc(read));
            QCOMPARE(QTimeZone::systemTimeZoneId(), zone.id());
        } else {
            QCOMPARE(read.offsetFromUtc(), QTimeZone::systemTimeZone().offsetFromUtc(read));
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kReportZone)) {
        // The zone was named, or kept, as the application started.
        const QByteArray zone = qEnvironmentVariableIsSet("TZ") ? "TZ=" + qgetenv("TZ") : QByteArray("no TZ");
        return fwrite(zone.constData(), 1, size_t(zone.size()), stdout) == size_t(zone.size()) ? 0 : 1;
    }
    TestLocalTime test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_localtime.moc"
