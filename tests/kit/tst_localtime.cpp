#include "testsupport.h"
#include "xsqltabelmodel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimeZone>
#include <QtTest>

namespace {
const QString kZoneFile = QStringLiteral("/etc/localtime");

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

    void systemZoneNamedOnce()
    {
        if (!QFileInfo::exists(kZoneFile))
            QSKIP("no zone file: local times are universal times without a look-up");
        QCOMPARE(qgetenv("TZ"), QByteArray(":") + kZoneFile.toLatin1());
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
        QCOMPARE(read.offsetFromUtc(), zone.offsetFromUtc(read));
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone.id());
    }
};

QTEST_MAIN(TestLocalTime)
#include "tst_localtime.moc"
