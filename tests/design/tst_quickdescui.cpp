/*
 * Tests the quick descriptions dock by clicking its real buttons and list, then comparing what the
 * view shows with what the quick_desc table holds. Each test refills the table before it builds
 * the dock, so the dock starts from known rows. Input boxes are answered by a DialogScript set up
 * before the click that opens them, and its finish() is checked afterwards.
 */
#include "quickdescui.h"
#include "testsupport.h"

#include <QInputDialog>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// The quick descriptions dock against the real table: picking, and keeping the list.
class TestQuickDescUi : public QObject {
    Q_OBJECT

    static QStringList stored()
    {
        QStringList out;
        // Ordering by id gives the rows in the order they were inserted, which is the order the
        // expected lists are written in.
        QSqlQuery q(QStringLiteral("SELECT `desc` FROM `quick_desc` ORDER BY `id`"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    static QStringList listed(QTreeView* view)
    {
        QStringList out;
        // The text is in column 1; column 0 is hidden in the view.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            out << view->model()->index(row, 1).data().toString();
        return out;
    }
    static void fill(const QStringList& texts)
    {
        // A failed QVERIFY returns from this helper only: the test is marked as failed, but the
        // calling slot runs on.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM `quick_desc`")));
        for (const QString& t : texts) {
            QSqlQuery q;
            q.prepare(QStringLiteral("INSERT INTO `quick_desc` (`desc`) VALUES (?)"));
            q.addBindValue(t);
            QVERIFY(q.exec());
        }
    }
    static QTreeView* viewOf(QuickDescUi& dock) { return dock.findChild<QTreeView*>(QStringLiteral("view")); }
    static void click(QuickDescUi& dock, const char* button)
    {
        dock.findChild<QToolButton*>(QString::fromLatin1(button))->click();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void doubleClickPicksAndHides()
    {
        fill({ "门边打孔", "加长把手", "门边打孔" });
        QuickDescUi dock;
        QCOMPARE(dock.windowTitle(), QStringLiteral("加工描述"));
        dock.show();
        QTreeView* view = viewOf(dock);
        QVERIFY(view->isColumnHidden(0));
        QVERIFY(!dock.findChild<QWidget*>(QStringLiteral("leKeywords"))->isVisibleTo(&dock));
        QCOMPARE(listed(view), (QStringList { "门边打孔", "加长把手", "门边打孔" }));
        QSignalSpy picked(&dock, &QuickDescUi::selected);
        // Rows 0 and 2 hold the same text, so the list must show duplicates separately and a pick
        // from the later one must work too. The dock is shown again on each round because a pick
        // hides it.
        for (int row : { 1, 2 }) {
            dock.show();
            const QRect cell = view->visualRect(view->model()->index(row, 1));
            // An item view takes a double click on an item that was not the last one pressed as a
            // plain press, so the same cell is clicked first.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QVERIFY(!dock.isVisible());
        }
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("加长把手"));
        QCOMPARE(picked.at(1).at(0).toString(), QStringLiteral("门边打孔"));
    }

    void addAndEdit_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("after");
        // The last column is the whole list expected afterwards, in the table and in the view
        // alike. Only empty text is turned down: two blanks are stored as typed, while an empty
        // edit leaves the old text standing.
        QTest::newRow("add") << false << "双层玻璃" << true << QStringList { "原有", "双层玻璃" };
        QTest::newRow("add blanks kept") << false << "  " << true << QStringList { "原有", "  " };
        QTest::newRow("add empty") << false << "" << true << QStringList { "原有" };
        QTest::newRow("add cancelled") << false << "x" << false << QStringList { "原有" };
        QTest::newRow("edit") << true << "改'过" << true << QStringList { "改'过" };
        QTest::newRow("edit to empty") << true << "" << true << QStringList { "原有" };
        QTest::newRow("edit cancelled") << true << "x" << false << QStringList { "原有" };
    }
    void addAndEdit()
    {
        QFETCH(bool, editing);
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QStringList, after);
        fill({ "原有" });
        QuickDescUi dock;
        QTreeView* view = viewOf(dock);
        // Editing works on the current row, so one is set; adding ignores it and appends at the
        // end.
        view->setCurrentIndex(view->model()->index(0, 1));
        QString title;
        QString initial;
        DialogScript dialogs;
        // The title and initial text are only noted here and compared after the click, because a
        // failing QCOMPARE inside the lambda would leave the lambda alone, with the box still
        // open.
        dialogs.then<QInputDialog>([&](QInputDialog* dlg) {
            title = dlg->windowTitle();
            initial = dlg->textValue();
            dlg->setTextValue(typed);
            confirm ? dlg->accept() : dlg->reject();
        });
        click(dock, editing ? "tbEdit" : "tbAdd");
        QVERIFY(dialogs.finish());
        QCOMPARE(title, QStringLiteral("请输入描述内容"));
        // An edit opens with the current row's text, an addition with an empty line.
        QCOMPARE(initial, editing ? QStringLiteral("原有") : QString());
        QCOMPARE(stored(), after);
        QCOMPARE(listed(view), after);
    }

    void deleteAtOnceAndOnlyWithARow()
    {
        fill({ "一", "二" });
        QuickDescUi dock;
        QTreeView* view = viewOf(dock);
        // Without a current row, edit and delete do nothing (a dialog would fail the script).
        DialogScript none;
        click(dock, "tbDel");
        click(dock, "tbEdit");
        QVERIFY(none.finish());
        QCOMPARE(stored(), (QStringList { "一", "二" }));
        view->setCurrentIndex(view->model()->index(0, 1));
        // No dialog answer is prepared here: the deletion takes effect at once, without a
        // question, and only the current row goes.
        click(dock, "tbDel");
        QCOMPARE(stored(), QStringList { "二" });
        QCOMPARE(listed(view), QStringList { "二" });
    }
};

QTEST_MAIN(TestQuickDescUi)
#include "tst_quickdescui.moc"
