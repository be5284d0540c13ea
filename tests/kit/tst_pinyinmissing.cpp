/*
 * Deletes pinyin.dat from a fresh program folder, then asks PinyinDb for lookups and an add. The
 * file has to go before the first call of instance(), since an instance made earlier could already
 * have read it.
 */
#include "pinyindb.h"
#include "programdir.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

// Without the dictionary file every lookup is empty, nothing is shown and no file is made.
class TestPinyinMissing : public QObject {
    Q_OBJECT
private slots:
    void lookupsAreEmpty()
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        const QString file = programDir() + QStringLiteral("/pinyin.dat");
        QFile::remove(file);
        PinyinDb* db = PinyinDb::instance();
        QCOMPARE(db->toPinyin(QStringLiteral("中国")), QString());
        QVERIFY(db->initialsOf(QStringLiteral("中")).isEmpty());
        QVERIFY(db->readingsOf(QStringLiteral("中")).isEmpty());
        QVERIFY(db->charactersOf(QStringLiteral("zhōng")).isEmpty());
        QVERIFY(db->syllablesOf(QStringLiteral("中")).initials.isEmpty());
        QVERIFY(!db->add(QStringLiteral("zhōng"), QStringLiteral("中")));
        QVERIFY(!QApplication::activeModalWidget());
        // Opening a file or database for writing can create it, so its absence is checked after
        // the add.
        QVERIFY(!QFile::exists(file));
        QCOMPARE(PinyinDb::instance(), db);
    }
};

// activeModalWidget() belongs to QApplication, so this test needs the GUI main.
QTEST_MAIN(TestPinyinMissing)
#include "tst_pinyinmissing.moc"
