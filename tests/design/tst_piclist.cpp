/*
 * Drives PicListModel against a real test database: a record is saved, reloaded, renamed and
 * removed, and its cache path and picture size limits are checked. The database and program
 * directory are set up once, and the table is not emptied between slots, so lifecycle has to come
 * first and the row it leaves stays for the later ones.
 */
#include "designtest.h"
#include "piclistmodel.h"
#include "programdir.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace DesignTest;

// Picture library records.
class TestPicList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // Runs first on a fresh table.
    void lifecycle()
    {
        QVERIFY(PicListModel::getIds().isEmpty());
        PicListModel p(-1);
        QVERIFY(p.cacheFile().isEmpty());
        QVERIFY(QFileInfo(programDir() + "/design/pic_list").isDir());
        p.name = "内开";
        p.pic_data = png(Qt::green);
        QVERIFY(p.save());
        // The exact id holds only while nothing was inserted earlier, and the cache path below is
        // built from it.
        QCOMPARE(p.id, 34);
        QCOMPARE(p.cacheFile(), programDir() + "/design/pic_list/34.png");

        // Fills two columns by plain SQL, so that saving the loaded record below can be shown to
        // leave them as they were.
        QSqlQuery q;
        q.prepare("UPDATE `pic_list` SET `note` = ?, `file_name` = ? WHERE `id` = ?");
        q.addBindValue("备注 'x'");
        q.addBindValue("a.png");
        q.addBindValue(p.id);
        QVERIFY(q.exec());

        PicListModel loaded(p.id);
        QCOMPARE(loaded.name, QString("内开"));
        QCOMPARE(loaded.pic_data, png(Qt::green));
        loaded.name = "外开";
        QVERIFY(loaded.save());
        PicListModel again(p.id);
        QCOMPARE(again.name, QString("外开"));
        QCOMPARE(again.note, QString("备注 'x'"));
        QCOMPARE(again.file_name, QString("a.png"));

        PicListModel second(-1);
        second.name = "b";
        QVERIFY(second.save());
        QCOMPARE(PicListModel::getIds(), QList<int>({ 34, second.id }));

        // Loading an id without a row takes over the id but leaves the other fields alone: name
        // stays "keep" while id turns from -1 to 999.
        PicListModel missing(-1);
        missing.name = "keep";
        missing.load(999);
        QCOMPARE(missing.id, 999);
        QCOMPARE(missing.name, QString("keep"));
        PicListModel zero(0);
        QVERIFY(zero.cacheFile().isEmpty());

        QVERIFY(PicListModel::remove(-1));
        QVERIFY(PicListModel::remove(second.id));
        QCOMPARE(PicListModel::getIds(), QList<int>({ 34 }));
    }

    void tooLargeIsRefused()
    {
        PicListModel p(-1);
        p.name = "big";
        // One byte over the limit is the smallest size that must be refused.
        p.pic_data = QByteArray(PicListModel::maxPictureBytes + 1, 'x');
        QVERIFY(!p.save());
        QVERIFY(!p.lastErrorText().isEmpty());
        QCOMPARE(p.id, -1);
        QCOMPARE(rowCount("pic_list", "`name` = 'big'"), 0);
    }

    // Pictures above the 64 KB of a plain BLOB are stored whole.
    void largePictureKeptWhole()
    {
        PicListModel p(-1);
        p.name = "70k";
        p.pic_data = QByteArray(70000, '\x7f');
        QVERIFY(p.save());
        QCOMPARE(PicListModel(p.id).pic_data.size(), 70000);
    }
};

QTEST_MAIN(TestPicList)
#include "tst_piclist.moc"
