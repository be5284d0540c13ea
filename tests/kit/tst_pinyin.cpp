/*
 * Looks characters up in pinyin.dat through the one PinyinDb instance: their readings, initials
 * and syllable parts, the pinyin of whole texts, and the way back from a reading to its
 * characters. The expected values rest on the order of the readings as well as on their spelling,
 * since a whole text takes the first reading of each character. The tests share the instance and
 * its file, so the one that adds readings to 门 and 窗 takes them away again.
 */
#include "pinyindb.h"
#include "programdir.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>

class TestPinyin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A copy of the program folder: the tests add readings to its dictionary.
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        // A failure here skips the remaining tests, which would otherwise fail one by one on empty
        // lookups.
        QVERIFY2(QFile::exists(programDir() + QStringLiteral("/pinyin.dat")), "the build makes pinyin.dat");
    }

    void readingsMostCommonFirst_data()
    {
        QTest::addColumn<QString>("hanzi");
        // Holds just the leading readings; the test cuts the real list to this length, so rarer
        // readings may follow without breaking a row.
        QTest::addColumn<QStringList>("first");
        QTest::newRow("one reading") << "门" << QStringList { "men" };
        // Readings that differ only in tone stay separate entries once the marks are gone: zhōng
        // and zhòng give "zhong" twice.
        QTest::newRow("two readings") << "中" << QStringList { "zhong", "zhong" };
        QTest::newRow("le before yue") << "乐" << QStringList { "le", "yue" };
        QTest::newRow("xing before hang") << "行" << QStringList { "xing", "hang" };
        QTest::newRow("zhong before chong") << "重" << QStringList { "zhong", "chong" };
        // ǜ loses its dots together with its tone, so the reading is "lu" and not "lü".
        QTest::newRow("marked umlaut becomes u") << "绿" << QStringList { "lu", "lu" };
        QTest::newRow("rare character") << "㐀" << QStringList { "qiu" };
        QTest::newRow("no row") << "A" << QStringList();
    }
    void readingsMostCommonFirst()
    {
        QFETCH(QString, hanzi);
        QFETCH(QStringList, first);
        const QStringList readings = PinyinDb::instance()->readingsOf(hanzi);
        QCOMPARE(readings.mid(0, first.size()), first);
    }

    void initialsOfEveryReading()
    {
        PinyinDb* db = PinyinDb::instance();
        QCOMPARE(db->initialsOf(QStringLiteral("乐")), (QStringList { "l", "y" }));
        // Readings that begin with a marked vowel give the plain letter.
        const QStringList a = db->initialsOf(QStringLiteral("阿"));
        QVERIFY(a.size() >= 2);
        QCOMPARE(a.first(), QStringLiteral("a"));
        QVERIFY(a.contains(QStringLiteral("e")));
        QVERIFY(db->initialsOf(QStringLiteral("1")).isEmpty());
        QVERIFY(db->initialsOf(QStringLiteral("'")).isEmpty());
    }

    void wholeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pinyin");
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        // Outer blanks go, and the first readings are joined with nothing between them: bei, jing,
        // men, chuang, chang.
        QTest::newRow("customer name") << " 北京门窗厂 "
                                       << "beijingmenchuangchang";
        // Characters without a reading leave no trace, so only 中, 国 and 行 contribute.
        QTest::newRow("mixed with latin and digits") << "中国ABC 123行"
                                                     << "zhongguoxing";
        QTest::newRow("quote drops out") << "王'二"
                                         << "wanger";
        // Characters beyond the basic plane are one character of two code units.
        QTest::newRow("extension B") << QStringLiteral("门\U00020000窗") << QStringLiteral("menhechuang");
    }
    void wholeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, pinyin);
        // The extension B row needs the text walked by whole characters. Taken one QChar at a
        // time, U+20000 would be two surrogate halves and its "he" would be lost.
        QCOMPARE(PinyinDb::instance()->toPinyin(text), pinyin);
    }

    void stripTonesKeepsCountAndCase()
    {
        // Only small vowels that carry a tone mark change: a bare ü and a capital Ā stay. The
        // empty entry is kept, so positions still match those of the input.
        const QStringList in { "lǘ", "ü", "Ā", "ā", "ā", "xiǎng", "" };
        QCOMPARE(PinyinDb::stripTones(in), (QStringList { "lu", "ü", "Ā", "a", "a", "xiang", "" }));
    }

    void charactersOfAnExactReading()
    {
        PinyinDb* db = PinyinDb::instance();
        // The tone is part of the key: 重 is found under zhòng but not under zhōng, and "zhong"
        // without a mark finds nothing.
        const QStringList zhong1 = db->charactersOf(QStringLiteral("zhōng"));
        QVERIFY(zhong1.contains(QStringLiteral("中")));
        QVERIFY(!zhong1.contains(QStringLiteral("重")));
        QVERIFY(db->charactersOf(QStringLiteral("zhòng")).contains(QStringLiteral("重")));
        QVERIFY(db->charactersOf(QStringLiteral("zhong")).isEmpty());
        // The quotes have to be matched as text. Spliced into a quoted SQL literal, they would
        // make the condition true for all rows.
        QVERIFY(db->charactersOf(QStringLiteral("x' OR '1'='1")).isEmpty());
    }

    void syllables()
    {
        PinyinDb* db = PinyinDb::instance();
        const PinyinSyllables zhong = db->syllablesOf(QStringLiteral("中"));
        // The three lists run in parallel: index 0 is zhōng (zh, ōng, 1) and index 1 is zhòng (zh,
        // òng, 4). The final keeps its tone mark.
        QCOMPARE(zhong.initials, (QStringList { "zh", "zh" }));
        QCOMPARE(zhong.finals, (QStringList { "ōng", "òng" }));
        QCOMPARE(zhong.tones, (QList<int> { 1, 4 }));
        QCOMPARE(zhong.thirdColumn, 1);

        const PinyinSyllables zi = db->syllablesOf(QStringLiteral("子"));
        QCOMPARE(zi.initials, (QStringList { "z", "z" }));
        // The unmarked "zi" comes first with tone 0, then zǐ with tone 3.
        QCOMPARE(zi.finals, (QStringList { "i", "ǐ" }));
        QCOMPARE(zi.tones, (QList<int> { 0, 3 }));

        const PinyinSyllables ai = db->syllablesOf(QStringLiteral("爱"));
        // A syllable without a consonant in front has an empty initial and is all final. value(0)
        // also gives an empty string for an empty list, so the next two checks show that a reading
        // is there.
        QCOMPARE(ai.initials.value(0), QString());
        QCOMPARE(ai.finals.value(0), QStringLiteral("ài"));
        QCOMPARE(ai.tones.value(0), 4);

        QVERIFY(db->syllablesOf(QStringLiteral("x")).initials.isEmpty());
    }

    void addAndRemoveReadings()
    {
        PinyinDb* db = PinyinDb::instance();
        // Refused are an empty reading, a digit, a comma and a pair of characters: a reading
        // belongs to one Chinese character.
        QVERIFY(!db->add(QString(), QStringLiteral("门")));
        QVERIFY(!db->add(QStringLiteral("yi"), QStringLiteral("1")));
        QVERIFY(!db->add(QStringLiteral("yi"), QStringLiteral(",")));
        QVERIFY(!db->add(QStringLiteral("yi"), QStringLiteral("门窗")));
        // One character of two code units must pass, so the limit to a single character cannot be
        // a plain size() of 1.
        QVERIFY(db->add(QStringLiteral("kǎo"), QStringLiteral("\U00020001")));
        QVERIFY(db->readingsOf(QStringLiteral("\U00020001")).contains(QStringLiteral("kao")));

        // An invented reading cannot clash with a real one. It goes after "men", so whole texts
        // still use "men".
        QVERIFY(db->add(QStringLiteral("quarn"), QStringLiteral("门")));
        QCOMPARE(db->readingsOf(QStringLiteral("门")), (QStringList { "men", "quarn" }));
        QCOMPARE(db->toPinyin(QStringLiteral("门")), QStringLiteral("men"));
        // A reading without tone marks counts as tone 0.
        QCOMPARE(db->syllablesOf(QStringLiteral("门")).tones, (QList<int> { 2, 0 }));
        QVERIFY(db->remove(QStringLiteral("quarn"), QStringLiteral("门")));
        QCOMPARE(db->readingsOf(QStringLiteral("门")), QStringList { "men" });

        // A quote inside a reading has to survive storing, finding and removing.
        QVERIFY(db->add(QStringLiteral("a'b"), QStringLiteral("窗")));
        QCOMPARE(db->charactersOf(QStringLiteral("a'b")), QStringList { "窗" });
        QVERIFY(db->remove(QStringLiteral("a'b"), QStringLiteral("窗")));
        QVERIFY(db->charactersOf(QStringLiteral("a'b")).isEmpty());
        // Nothing is stored for this pair, and remove reports that with false.
        QVERIFY(!db->remove(QStringLiteral("a"), QStringLiteral("?")));
    }
};

// No window is needed, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
