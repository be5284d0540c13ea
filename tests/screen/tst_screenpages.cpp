#include "datawatcher.h"
#include "screenmodel.h"
#include "screentables.h"
#include "screentest.h"
#include "screenview.h"
#include "testsupport.h"

#include <QtTest>

using namespace RowTest;
using namespace ScreenTest;
using workshop::DataWatcher;
using workshop::ScreenModel;

// The pages of the workshop screen: which items, in which order, how the pages turn, and the state of
// the watched steps, built by each screen for itself.
class TestScreenPages : public QObject {
    Q_OBJECT

private:
    static QString pageOf(const DataWatcher& w)
    {
        return QStringLiteral("%1/%2").arg(w.currentPage()).arg(w.pageCount());
    }
    static QList<int> itemsOf(const DataWatcher& w)
    {
        QList<int> ids;
        for (const workshop::ScreenRow& row : w.rows())
            ids << row.orderItemId;
        return ids;
    }
    // The ids of the page that holds positions from..from+count-1 of the newest-first list.
    static QList<int> newestFirst(const QList<int>& ids, int from, int count)
    {
        QList<int> out;
        for (int i = int(ids.size()) - 1 - from; i >= 0 && out.size() < count; --i)
            out << ids.at(i);
        return out;
    }
    static bool setCaption(const char* column, const QString& caption)
    {
        return exec(QStringLiteral("UPDATE `screen_label` SET `%1` = ? WHERE `id` = 1").arg(QLatin1String(column)),
            { caption });
    }
    static QString stateOf(const DataWatcher& w, int itemId, int step)
    {
        for (const workshop::ScreenRow& row : w.rows()) {
            if (row.orderItemId == itemId)
                return row.ext[step].isNull() ? QStringLiteral("NULL") : row.ext[step];
        }
        return QStringLiteral("missing");
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(workshop::createScreenTables());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        QVERIFY(clearProduction());
        QVERIFY(exec("DELETE FROM `screen_label`"));
        QVERIFY(workshop::createScreenTables());
    }

    void pagesTurn_data()
    {
        QTest::addColumn<int>("items");
        // S builds the page where the screen stands (at start: the first), F turns forward, B back.
        QTest::addColumn<QString>("moves");
        // current/total after each move
        QTest::addColumn<QString>("pages");
        // rows of the page after each move
        QTest::addColumn<QString>("rows");
        QTest::newRow("nothing in production") << 0 << "SFB"
                                               << "1/1 1/1 1/1"
                                               << "0 0 0";
        QTest::newRow("17 items") << 17 << "SFB"
                                  << "1/1 1/1 1/1"
                                  << "17 17 17";
        QTest::newRow("18 items") << 18 << "SFFB"
                                  << "1/1 1/1 1/1 1/1"
                                  << "18 18 18 18";
        QTest::newRow("19 items") << 19 << "SFFBFB"
                                  << "1/2 2/2 1/2 1/2 2/2 1/2"
                                  << "18 1 18 18 1 18";
        QTest::newRow("36 items") << 36 << "SFFB"
                                  << "1/2 2/2 1/2 1/2"
                                  << "18 18 18 18";
        QTest::newRow("37 items") << 37 << "SFFFFBFFBB"
                                  << "1/3 2/3 3/3 1/3 2/3 1/3 2/3 3/3 2/3 1/3"
                                  << "18 18 1 18 18 18 18 1 18 18";
    }
    void pagesTurn()
    {
        QFETCH(int, items);
        QFETCH(QString, moves);
        QFETCH(QString, pages);
        QFETCH(QString, rows);
        const QList<int> ids = addItemsInProduction(items);
        DataWatcher w;
        QStringList seenPages;
        QStringList seenRows;
        for (const QChar move : moves) {
            const bool ok = move == QLatin1Char('S') ? w.scanData()
                : move == QLatin1Char('F')           ? w.toNextPage()
                                                     : w.toPrevPage();
            QVERIFY2(ok, qPrintable(w.errorText()));
            seenPages << pageOf(w);
            seenRows << QString::number(w.rows().size());
            // Newest first, cut at the page's place in the list.
            QCOMPARE(itemsOf(w), newestFirst(ids, w.offset(), 18));
        }
        QCOMPARE(seenPages.join(' '), pages);
        QCOMPARE(seenRows.join(' '), rows);
        QCOMPARE(w.itemCount(), items);
    }

    void firstTurnBuildsTheFirstPage()
    {
        // A forward turn before any page stood on the screen shows the first page, not the second.
        const QList<int> ids = addItemsInProduction(40);
        DataWatcher w;
        QVERIFY(w.toNextPage());
        QCOMPARE(pageOf(w), QString("1/3"));
        QCOMPARE(itemsOf(w).first(), ids.last());
    }

    void itemsEnterAndLeaveBetweenTurns()
    {
        QList<int> ids = addItemsInProduction(37);
        DataWatcher w;
        QVERIFY(w.scanData());
        QVERIFY(w.toNextPage());
        QVERIFY(w.toNextPage());
        QCOMPARE(pageOf(w), QString("3/3"));
        // Twenty of the newest are finished: the last page is gone, the screen goes back to what is left.
        for (int i = 0; i < 20; ++i)
            QVERIFY(finishItem(ids.takeLast()));
        QVERIFY(w.toPrevPage());
        QCOMPARE(pageOf(w), QString("1/1"));
        QCOMPARE(itemsOf(w), newestFirst(ids, 0, 18));
        // Two new items: a second page holds the oldest.
        const QList<int> added = addItemsInProduction(2);
        QVERIFY(w.toNextPage());
        QCOMPARE(pageOf(w), QString("2/2"));
        QCOMPARE(itemsOf(w), QList<int> { ids.first() });
        QVERIFY(w.toNextPage());
        QCOMPARE(itemsOf(w).first(), added.last());
        // An item whose last open step gets its end time leaves at the next turn; one without any step
        // was never in production.
        const int noSteps = addItem("DD-无环节");
        QVERIFY(finishItem(added.last()));
        QVERIFY(w.scanData());
        QVERIFY(!itemsOf(w).contains(added.last()));
        QVERIFY(!itemsOf(w).contains(noSteps));
        // Steps of a line that was deleted count for nothing.
        addStep(999999, "下料");
        QVERIFY(w.scanData());
        QCOMPARE(w.itemCount(), int(ids.size()) + 1);
    }

    void stepStates()
    {
        const int item = addItem("DD-状态");
        const QDateTime end(QDate(2011, 5, 3), QTime(14, 20, 59));
        addStep(item, "打款", end);
        addStep(item, "下单");
        // Of two steps of one name, the one stored first decides.
        addStep(item, "玻璃1", QDateTime(QDate(2011, 5, 4), QTime(8, 0)));
        addStep(item, "玻璃1");
        addStep(item, "组装");
        addStep(item, "组装", QDateTime(QDate(2011, 5, 5), QTime(9, 30)));
        // A step stored with the zero date is not finished.
        const int zero = addStep(item, "打包");
        QVERIFY(exec("SET SESSION sql_mode = ''"));
        QVERIFY(exec("UPDATE `step_item` SET `end_time` = '0000-00-00 00:00:00' WHERE `id` = ?", { zero }));
        // The open step that keeps the item in production is none of the watched ones.
        addStep(item, "其他工序");
        DataWatcher w;
        QVERIFY2(w.scanData(), qPrintable(w.errorText()));
        QCOMPARE(w.watchStepList(),
            QStringList({ "打款", "下单", "打包", "发货", "玻璃1", "组装", "锯板", "玻璃", "下料" }));
        QCOMPARE(stateOf(w, item, 0), QString("2011-05-03 14:20"));
        QCOMPARE(stateOf(w, item, 1), QString("NULL"));
        QCOMPARE(stateOf(w, item, 2), QString("NULL"));
        QCOMPARE(stateOf(w, item, 3), ScreenModel::noStepMarker());
        QCOMPARE(stateOf(w, item, 4), QString("2011-05-04 08:00"));
        QCOMPARE(stateOf(w, item, 5), QString("NULL"));
        QCOMPARE(stateOf(w, item, 8), ScreenModel::noStepMarker());
        const workshop::ScreenRow row = w.rows().first();
        QCOMPARE(row.orderCode, QString("DD-状态"));
        QCOMPARE(row.customer, QString("张三"));
        QCOMPARE(row.product, QString("平开窗"));
        QCOMPARE(row.style, QString("K-1"));
        QCOMPARE(row.size, QString("1200x1500"));
    }

    void renamedCaptionWatchedFromTheNextTurn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "质检";
        QTest::newRow("with a quote") << "锯'板";
        QTest::newRow("with a backslash") << "玻\\璃";
    }
    void renamedCaptionWatchedFromTheNextTurn()
    {
        QFETCH(QString, name);
        const int item = addItem("DD-改名");
        addStep(item, name, QDateTime(QDate(2012, 1, 2), QTime(3, 4)));
        addStep(item, "锯板");
        DataWatcher w;
        QVERIFY(w.scanData());
        QCOMPARE(stateOf(w, item, 6), QString("NULL"));
        // Renamed on any screen: this screen watches the new name from its next turn.
        QVERIFY(setCaption("ext7", name));
        QCOMPARE(stateOf(w, item, 6), QString("NULL"));
        QVERIFY2(w.toNextPage(), qPrintable(w.errorText()));
        QCOMPARE(w.watchStepList().at(6), name);
        QCOMPARE(stateOf(w, item, 6), QString("2012-01-02 03:04"));
        // The other columns keep their own steps.
        QCOMPARE(stateOf(w, item, 0), ScreenModel::noStepMarker());
        QCOMPARE(w.captions().at(ScreenModel::ColExt1 + 6), name);
    }

    // The scratch table that older screens filled is emptied at every turn of the page, forward or back; a
    // page shown again where it stands leaves it. The page is built without it.
    void oldDataCleared_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("forward") << "F" << true;
        QTest::newRow("back") << "B" << true;
        QTest::newRow("again") << "S" << false;
    }
    void oldDataCleared()
    {
        QFETCH(QString, move);
        QFETCH(bool, cleared);
        addItemsInProduction(2);
        DataWatcher w;
        QVERIFY(w.scanData());
        ScreenModel row(-1);
        row.order_item_id = 1;
        row.ext9 = "2011-05-03 14:20";
        QVERIFY(row.save());
        QVERIFY(TestSupport::rowCount("screen") > 0);
        const bool ok = move == "F" ? w.toNextPage() : move == "B" ? w.toPrevPage() : w.scanData();
        QVERIFY2(ok, qPrintable(w.errorText()));
        QCOMPARE(TestSupport::rowCount("screen") == 0, cleared);
        QCOMPARE(w.rows().size(), 2);
    }

    // A new view watches the steps its column captions name before its first turn.
    void newViewWatchesItsCaptions()
    {
        QVERIFY(setCaption("ext9", "验收"));
        workshop::ScreenView view;
        QStringList captions;
        for (int column = ScreenModel::ColExt1; column <= ScreenModel::ColExt9; ++column)
            captions << view.model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(captions.size(), 9);
        QCOMPARE(captions.last(), QString("验收"));
        QCOMPARE(view.dataWatcher()->watchStepList(), captions);
        QVERIFY(!view.dataWatcher()->hasPage());
    }

    void twoScreensTurnTheirOwnPages()
    {
        const QList<int> ids = addItemsInProduction(37);
        workshop::ScreenView a;
        workshop::ScreenView b;
        a.showCurrentPage();
        b.showCurrentPage();
        b.nextPage();
        QVERIFY(turned(a));
        QVERIFY(turned(b));
        QCOMPARE(pageOf(*a.dataWatcher()), QString("1/3"));
        QCOMPARE(pageOf(*b.dataWatcher()), QString("2/3"));
        // Each shows the page it built: b's turn took nothing from a's screen.
        QCOMPARE(a.model()->rowCount(), 18);
        QCOMPARE(a.model()->index(0, ScreenModel::ColOrderItemId).data().toInt(), ids.last());
        QCOMPARE(b.model()->index(0, ScreenModel::ColOrderItemId).data().toInt(), ids.at(ids.size() - 19));
        a.nextPage();
        b.nextPage();
        QVERIFY(turned(a));
        QVERIFY(turned(b));
        QCOMPARE(pageOf(*a.dataWatcher()), QString("2/3"));
        QCOMPARE(pageOf(*b.dataWatcher()), QString("3/3"));
        QCOMPARE(b.model()->rowCount(), 1);
        QCOMPARE(b.model()->index(0, ScreenModel::ColOrderItemId).data().toInt(), ids.first());
        QCOMPARE(a.model()->rowCount(), 18);
        // Nothing of a page is written: a turn only empties the scratch table of older screens.
        QCOMPARE(TestSupport::rowCount("screen"), 0);
    }

    // Turns asked one after another before any page came run in order, each from where the one before left;
    // only the page of the last is shown, once.
    void overtakenTurnsShowOnlyTheLastPage()
    {
        const QList<int> ids = addItemsInProduction(37);
        workshop::ScreenView view;
        QSignalSpy shown(&view, &workshop::ScreenView::pageInfoChanged);
        view.showCurrentPage();
        view.nextPage();
        view.nextPage();
        QVERIFY(view.isTurning());
        QVERIFY(turned(view));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), 3);
        QCOMPARE(shown.at(0).at(1).toInt(), 3);
        QCOMPARE(pageOf(*view.dataWatcher()), QString("3/3"));
        QCOMPARE(view.model()->rowCount(), 1);
        QCOMPARE(view.model()->index(0, ScreenModel::ColOrderItemId).data().toInt(), ids.first());
        // And back: the turns go on from the page the last one left.
        view.prevPage();
        QVERIFY(turned(view));
        QCOMPARE(pageOf(*view.dataWatcher()), QString("2/3"));
        QCOMPARE(view.model()->index(0, ScreenModel::ColOrderItemId).data().toInt(), ids.at(ids.size() - 19));
    }

    void aTurnSendsAFixedHandfulOfStatements_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("full page") << 40;
    }
    void aTurnSendsAFixedHandfulOfStatements()
    {
        QFETCH(int, items);
        const QList<int> ids = addItemsInProduction(items);
        // Every item has all nine watched steps: the statements stay the same.
        for (int id : ids) {
            for (const char* step : { "打款", "下单", "打包", "发货", "玻璃1", "组装", "锯板", "玻璃" })
                addStep(id, QString::fromUtf8(step), QDateTime::currentDateTime());
        }
        DataWatcher w;
        const qlonglong before = questions();
        QVERIFY(w.scanData());
        // The SHOW that reads the counter counts once.
        QVERIFY2(questions() - before - 1 <= 4, qPrintable(QString::number(questions() - before - 1)));
    }

    void lostConnectionIsOpenedAgain()
    {
        addItemsInProduction(3);
        DataWatcher w;
        QVERIFY(w.scanData());
        // The server drops the connection (as on a restart): the next turn opens it again and builds.
        QSqlDatabase admin = QSqlDatabase::addDatabase("QMYSQL", "screen_admin");
        admin.setHostName(TestDb::host());
        admin.setPort(TestDb::port());
        admin.setUserName(TestDb::user());
        admin.setPassword(TestDb::password());
        QVERIFY(admin.open());
        const QVariant id = scalar("SELECT CONNECTION_ID()");
        {
            QSqlQuery kill(admin);
            QVERIFY(kill.exec(QStringLiteral("KILL %1").arg(id.toLongLong())));
        }
        admin.close();
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase("screen_admin");
        QVERIFY2(w.toNextPage(), qPrintable(w.errorText()));
        QCOMPARE(w.itemCount(), 3);
        QVERIFY(scalar("SELECT CONNECTION_ID()") != id);
        QVERIFY(w.errorText().isEmpty());
    }
};

QTEST_MAIN(TestScreenPages)
#include "tst_screenpages.moc"
