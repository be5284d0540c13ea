/*
 * Runs sizes around FileLimit::MaxBytes through FileLimit::fits, checking both its verdict and the
 * text it leaves in why.
 */
#include "filelimit.h"

#include <QtTest>

// A file refused as too large is said to be larger than the limit in figures that differ.
class TestFileLimit : public QObject {
    Q_OBJECT
private slots:
    void refusalShowsASizeOverTheLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("limit");
        const qint64 limit = FileLimit::MaxBytes;
        QTest::newRow("one byte over") << limit + 1 << "67108865 字节"
                                       << "67108864 字节";
        // One decimal turns at 0.05 MB, which is 52428.8 bytes: 52428 over still rounds to 64.0,
        // so bytes are expected, while 52429 rounds to 64.1.
        QTest::newRow("still 64.0 in megabytes") << limit + 52428 << "67161292 字节"
                                                 << "67108864 字节";
        QTest::newRow("64.1 in megabytes") << limit + 52429 << "64.1 MB"
                                           << "64 MB";
        // The qint64 factor makes the value's type match the "size" column, which QTest requires.
        QTest::newRow("far over") << 100 * qint64(1024 * 1024) << "100.0 MB"
                                  << "64 MB";
    }
    void refusalShowsASizeOverTheLimit()
    {
        QFETCH(qint64, size);
        QFETCH(QString, shown);
        QFETCH(QString, limit);
        QString why;
        QVERIFY(!FileLimit::fits(size, &why));
        // Only the opening is compared; wording after the colon may change freely.
        QVERIFY2(why.startsWith(QStringLiteral("文件太大（%1），超过了 %2：").arg(shown, limit)), qPrintable(why));
    }

    void limitItselfFits()
    {
        QString why;
        QVERIFY(FileLimit::fits(FileLimit::MaxBytes, &why));
        QVERIFY(why.isEmpty());
    }
};

QTEST_MAIN(TestFileLimit)
#include "tst_filelimit.moc"
