/*
 * Tests the list view and its model on a table of 3000 rows: grid drawing, the header menu, hidden
 * and renamed columns, reading in pages, Excel export and print preview. The tables are filled
 * once and shared, so a caption or note changed by one case stays changed for the cases after it;
 * the stored hidden columns of orderView are cleared before each run. Menus and dialogs are
 * answered by handlers queued in a DialogScript before the action that opens them. The program can
 * also start itself a second time to show which columns a new process hides.
 */
#include "excelhelper.h"
#include "localsetting.h"
#include "tablegrid.h"
#include "testsupport.h"
#include "xheaderview.h"
#include "xsqltabelmodel.h"
#include "xtableview.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QtTest>

#include <algorithm>
#include <cstdio>

#include "tdpreviewdialog.h"

namespace {

using TestSupport::exec;

// The key is the view's object name followed by a fixed path. The path must be spelled exactly as
// the view spells it, or the cases would read and clear another setting.
const QString columnsKey = QStringLiteral("orderView/table/colums");

// Fills the view with the item table through the model.
template <typename Model> void showItems(XTableView& view, Model& model)
{
    // The table is selected before the view gets the model, so the view sees its columns at once;
    // hiddenColumnsOfALaterSelect covers the other order.
    model.setTable(QStringLiteral("item"));
    model.select();
    view.setModel(&model);
}

// Opens the header's context menu at x; the script's queued handlers answer it and what follows.
void headerMenu(XTableView& view, int x)
{
    QHeaderView* header = view.horizontalHeader();
    const QPoint pos(x, header->height() / 2);
    // The event carries the position in the viewport, which decides the section, and the same
    // point on the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, header->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(header->viewport(), &event);
}

// Makes a handler that picks the menu entry with the given text. If entries is given, the texts of
// the whole menu are added to it in order, so the list must live until the handler has run. A text
// that matches no entry just closes the menu.
DialogScript::Handler trigger(const QString& text, QStringList* entries = nullptr)
{
    return [text, entries](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        QVERIFY(menu);
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (entries)
                *entries << a->text();
            if (a->text() == text)
                chosen = a;
        }
        // The menu is closed before the entry is triggered, since the entry may open a dialog of
        // its own, as renaming does.
        menu->close();
        if (chosen)
            chosen->trigger();
    };
}

// The middle of a section in viewport coordinates, with scrolling taken into account, as
// headerMenu expects it.
int sectionX(XTableView& view, int section)
{
    return view.horizontalHeader()->sectionViewportPosition(section)
        + view.horizontalHeader()->sectionSize(section) / 2;
}

} // namespace

// A list model whose select statement a test reads, as the list's own road does.
class ListModel : public XSqlTabelModel {
public:
    using XSqlTabelModel::selectStatement;
};

// The cases run in the order declared, and some leave traces: refreshKeepsScrollPosition sets a
// note and renameFromHeader renames the caption of the note column. Later cases allow for both.
class TestTableView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(exec(QStringLiteral("CREATE TABLE item (id INT AUTO_INCREMENT PRIMARY KEY, code VARCHAR(32), "
                                    "name VARCHAR(64), width INT, height INT, note VARCHAR(64))")));
        QVERIFY(exec(QStringLiteral("CREATE TABLE item_label (id INT AUTO_INCREMENT PRIMARY KEY, code VARCHAR(64), "
                                    "name VARCHAR(64), width VARCHAR(64), height VARCHAR(64), note VARCHAR(64))")));
        QVERIFY(exec(QStringLiteral("INSERT INTO item_label (code, name, width, height, note) "
                                    "VALUES ('编号', '名称', '宽', '高', '备注')")));
        QStringList values;
        // Row i gets width i and height 2 * i, so row 7 is ('C7', '门7', 7, 14, NULL). In the fresh
        // table the ids also run from 1 to 3000, and the cases below count on id being equal to
        // width.
        for (int i = 1; i <= 3000; ++i)
            values << QStringLiteral("('C%1', '门%1', %1, %2, NULL)").arg(i).arg(i * 2);
        QVERIFY(exec(QStringLiteral("INSERT INTO item (code, name, width, height, note) VALUES ") + values.join(',')));
        // LIKE copies the columns and keys but no rows; the next statement adds the first twelve.
        QVERIFY(exec(QStringLiteral("CREATE TABLE few_items LIKE item")));
        QVERIFY(exec(QStringLiteral("INSERT INTO few_items SELECT * FROM item WHERE id <= 12")));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs before each case and before each data row of a case, so no columns hidden by an earlier
    // one carry over.
    void init() { LocalSetting::setValue(columnsKey, QString()); }

    void gridAsTheTableDrawsIt_data()
    {
        QTest::addColumn<QString>("shape");
        // The name of the row is also its data: the case compares the string to decide what to set
        // up.
        for (const char* shape : { "plain", "hidden row and column", "moved column", "scrolled", "right to left",
                 "headers hidden", "alternating, a row selected", "part painted" })
            QTest::newRow(shape) << QString::fromLatin1(shape);
    }
    // A list whose grid is drawn for it looks as the table draws it, whatever its rows, columns, scrolling,
    // direction and headers.
    void gridAsTheTableDrawsIt()
    {
        QFETCH(QString, shape);
        QStandardItemModel model;
        // With 30 rows and 12 columns the content is larger than a view of 500 by 300, so both
        // scroll bars have somewhere to go.
        for (int row = 0; row < 30; ++row) {
            QList<QStandardItem*> items;
            for (int column = 0; column < 12; ++column)
                items << new QStandardItem(QStringLiteral("门窗%1-%2").arg(row).arg(column));
            model.appendRow(items);
        }
        QTableView drawn;
        QTableView own;
        // Only one of the two views gets the replaced grid; the other one shows what the picture
        // must look like.
        TableGrid::install(&drawn);
        // The table's own lines are switched off, otherwise the grid would be drawn twice.
        QCOMPARE(drawn.gridStyle(), Qt::NoPen);
        for (QTableView* view : { &drawn, &own }) {
            view->setModel(&model);
            view->resize(500, 300);
            if (shape == QLatin1String("hidden row and column")) {
                view->setRowHidden(2, true);
                view->setColumnHidden(1, true);
                // Row 29 is the last one, so this hides a row at the end as well as one in the
                // middle.
                view->setRowHidden(29, true);
            } else if (shape == QLatin1String("moved column")) {
                view->horizontalHeader()->moveSection(0, 3);
            } else if (shape == QLatin1String("right to left")) {
                view->setLayoutDirection(Qt::RightToLeft);
            } else if (shape == QLatin1String("headers hidden")) {
                view->horizontalHeader()->hide();
                view->verticalHeader()->hide();
            } else if (shape == QLatin1String("alternating, a row selected")) {
                view->setAlternatingRowColors(true);
                view->selectRow(4);
            }
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
            // A scroll bar cuts a value to its current range, and the range is only right once the
            // view has been shown and laid out. That is why scrolling waits until here.
            if (shape == QLatin1String("scrolled")) {
                view->horizontalScrollBar()->setValue(37);
                view->verticalScrollBar()->setValue(5);
            }
        }
        // Takes the picture to compare. Only the part painted shape needs its own way, since
        // grab() always paints the whole viewport.
        const auto picture = [&](QTableView& view) {
            if (shape != QLatin1String("part painted"))
                return view.viewport()->grab().toImage();
            QImage part(view.viewport()->size(), QImage::Format_RGB32);
            // The red ground shows where nothing was painted: outside the two rectangles both
            // pictures must still be red, and lines inside must fall on the same pixels.
            part.fill(Qt::red);
            view.viewport()->render(&part, QPoint(), QRegion(23, 17, 150, 90) + QRegion(200, 100, 40, 160));
            return part;
        };
        // Compares the two images pixel by pixel.
        QVERIFY(picture(drawn) == picture(own));
        // A table with lines of another style draws its own.
        QTableView dashed;
        dashed.setGridStyle(Qt::DashLine);
        TableGrid::install(&dashed);
        QCOMPARE(dashed.gridStyle(), Qt::DashLine);
    }

    void headerMenuEntries_data()
    {
        QTest::addColumn<bool>("renamable");
        QTest::addColumn<QStringList>("entries");
        // The order of the entries counts, as the lists are compared item by item.
        QTest::newRow("plain") << false << QStringList { QStringLiteral("隐藏列"), QStringLiteral("显示隐藏") };
        QTest::newRow("renamable") << true
                                   << QStringList { QStringLiteral("重命名"), QStringLiteral("隐藏列"),
                                          QStringLiteral("显示隐藏") };
    }
    void headerMenuEntries()
    {
        QFETCH(bool, renamable);
        QFETCH(QStringList, entries);
        XTableView view;
        // A plain SQL model is enough here: the rename entry appears by the view's setting alone,
        // whatever the model can do.
        QSqlTableModel model;
        showItems(view, model);
        view.setHeaderRenamable(renamable);
        view.show();
        DialogScript script;
        QStringList seen;
        // The empty text matches none of the entries, so the menu is only read and closed.
        script.then(trigger(QString(), &seen));
        headerMenu(view, sectionX(view, 1));
        // Keeps the event loop running until the handlers have been used up, or fails after the
        // time limit of QTRY_VERIFY.
        QTRY_VERIFY(script.done());
        QCOMPARE(seen, entries);
    }

    void hiddenColumnsSurviveRestart()
    {
        {
            // The inner block destroys this view and its model, so the view built afterwards can
            // know the hidden columns only from the stored setting.
            XTableView view;
            view.setObjectName(QStringLiteral("orderView"));
            XSqlTabelModel model;
            showItems(view, model);
            view.resize(800, 400);
            view.show();
            DialogScript script;
            script.then(trigger(QStringLiteral("隐藏列")));
            headerMenu(view, sectionX(view, 2));
            QTRY_VERIFY(script.done());
            QVERIFY(view.isColumnHidden(2));
            // Each hidden column is stored as its number followed by a colon, so columns 2 and 4
            // give "2:4:".
            QCOMPARE(LocalSetting::value(columnsKey).toString(), QStringLiteral("2:"));
            script.then(trigger(QStringLiteral("隐藏列")));
            headerMenu(view, sectionX(view, 4));
            QTRY_VERIFY(script.done());
            QCOMPARE(LocalSetting::value(columnsKey).toString(), QStringLiteral("2:4:"));
            // A menu over the empty area right of the last section hides nothing, still stores.
            LocalSetting::setValue(columnsKey, QStringLiteral("stale"));
            script.then(trigger(QStringLiteral("隐藏列")));
            // length() is the width of all visible sections together, so 20 pixels further there
            // is no section. The stale text must be replaced by the full list, which shows that
            // the list is built from the view and not added to what was stored.
            headerMenu(view, view.horizontalHeader()->length() + 20);
            QTRY_VERIFY(script.done());
            QCOMPARE(LocalSetting::value(columnsKey).toString(), QStringLiteral("2:4:"));
            // Refreshing keeps them hidden.
            view.refresh();
            // Refreshing selects the model again, which must not bring the hidden columns back.
            QVERIFY(view.isColumnHidden(2));
            QVERIFY(view.isColumnHidden(4));
        }
        // A new view of the same name, as after a restart, hides them again once it has its model.
        XTableView again;
        again.setObjectName(QStringLiteral("orderView"));
        XSqlTabelModel model;
        showItems(again, model);
        // The model was set after the name, and by now the stored columns have been applied
        // without any further call.
        QVERIFY(again.isColumnHidden(2));
        QVERIFY(again.isColumnHidden(4));
        QVERIFY(!again.isColumnHidden(3));
        again.show();
        DialogScript script;
        script.then(trigger(QStringLiteral("显示隐藏")));
        headerMenu(again, sectionX(again, 1));
        QTRY_VERIFY(script.done());
        QVERIFY(!again.isColumnHidden(2));
        // Showing all columns also empties the stored list, or they would be hidden again at the
        // next start.
        QCOMPARE(LocalSetting::value(columnsKey).toString(), QString());

        // A designer form names its view after setting nothing yet; the name decides.
        LocalSetting::setValue(QStringLiteral("view/table/colums"), QStringLiteral("1:"));
        XTableView formView;
        formView.setModel(&model);
        // Without an object name the view has no stored list to go by, so nothing is hidden yet
        // although the model is there.
        QVERIFY(!formView.isColumnHidden(1));
        // Naming the view applies the stored list to the columns it already has.
        formView.setObjectName(QStringLiteral("view"));
        QVERIFY(formView.isColumnHidden(1));
    }

    // A list that hands its model over before selecting its table gets the columns later.
    void hiddenColumnsOfALaterSelect()
    {
        LocalSetting::setValue(columnsKey, QStringLiteral("1:3:"));
        XTableView view;
        view.setObjectName(QStringLiteral("orderView"));
        XSqlTabelModel model;
        // At this point the model has no columns, so the view can't hide any; it has to do so when
        // the table's columns arrive.
        view.setModel(&model);
        model.setTable(QStringLiteral("item"));
        model.select();
        // Makes sure that all six columns have arrived before their state is checked.
        QCOMPARE(view.horizontalHeader()->count(), 6);
        QVERIFY(view.isColumnHidden(1));
        QVERIFY(!view.isColumnHidden(2));
        QVERIFY(view.isColumnHidden(3));
    }

    // The stored list is read by the next run of the program, not only by this one.
    void hiddenColumnsInANewProcess()
    {
        {
            XTableView view;
            view.setObjectName(QStringLiteral("orderView"));
            // One row and six columns, the same shape that main() builds in the second process, so
            // the column numbers mean the same in both.
            QStandardItemModel model(1, 6);
            view.setModel(&model);
            view.show();
            DialogScript script;
            // Starts from a view with nothing hidden, so that only the two columns below can be in
            // the list.
            script.then(trigger(QStringLiteral("显示隐藏")));
            headerMenu(view, sectionX(view, 0));
            QTRY_VERIFY(script.done());
            for (int column : { 1, 4 }) {
                script.then(trigger(QStringLiteral("隐藏列")));
                headerMenu(view, sectionX(view, column));
                QTRY_VERIFY(script.done());
            }
        }
        // By now the first view is gone, and the new process shares nothing with it but the stored
        // settings.
        QProcess next;
        next.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--hidden-columns-of"), QStringLiteral("orderView") });
        // Waits up to 30 seconds; the result is false as well if the program could not be started.
        QVERIFY(next.waitForFinished(30000));
        QCOMPARE(next.exitCode(), 0);
        // trimmed() takes off the line end that main() prints after the numbers.
        QCOMPARE(QString::fromLatin1(next.readAllStandardOutput()).trimmed(), QStringLiteral("1,4"));
    }

    void renameFromHeader()
    {
        XTableView view;
        XSqlTabelModel model;
        showItems(view, model);
        view.setHeaderRenamable(true);
        view.show();
        DialogScript script;
        // Two windows follow each other, so two handlers are queued in that order: the menu first,
        // then the dialog its entry opens.
        script.then(trigger(QStringLiteral("重命名")));
        script.then([](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            QVERIFY(input);
            // The dialog starts with the caption now shown, so the user edits it and does not
            // begin with an empty field.
            QCOMPARE(input->textValue(), QStringLiteral("备注"));
            // Quotes and a backslash must reach the database unchanged through the dialog as well.
            input->setTextValue(QStringLiteral("说明 \"a\\b\" '门'"));
            input->accept();
        });
        headerMenu(view, sectionX(view, 5));
        QTRY_VERIFY2(script.done(), qPrintable(script.seenClasses().join(',')));
        // The new caption is waited for, since the handlers may be done before the rename has come
        // to its end.
        QTRY_COMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("说明 \"a\\b\" '门'"));
        // Reads the neighbouring captions too, to show that only the one for note was changed. The
        // table has a single row, so no order is needed.
        QSqlQuery q(QStringLiteral("SELECT code, name, note FROM item_label"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("编号"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("名称"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("说明 \"a\\b\" '门'"));
        QCOMPARE(script.unexpected(), 0);
    }

    void renameNeedsCaptionedModel()
    {
        XTableView view;
        QSqlTableModel model;
        showItems(view, model);
        view.setHeaderRenamable(true);
        view.show();
        DialogScript script;
        // Only the menu is answered. The plain model has no captions to write, so choosing the
        // entry must not open a dialog, and the list of seen windows holds just the menu.
        script.then(trigger(QStringLiteral("重命名")));
        headerMenu(view, sectionX(view, 1));
        QVERIFY(script.finish());
        QCOMPARE(script.unexpected(), 0);
        QCOMPARE(script.seenClasses(), QStringList { QStringLiteral("QMenu") });
    }

    void refreshKeepsScrollPosition()
    {
        XTableView view;
        XSqlTabelModel model;
        model.setTable(QStringLiteral("item"));
        // Sorting by id puts id n + 1 in row n, which the update below relies on.
        model.setSort(0, Qt::AscendingOrder);
        model.select();
        view.setModel(&model);
        view.resize(600, 300);
        view.show();
        // All rows must be loaded first, or the scroll bar's range might end before 1500 and the
        // value would be cut.
        XSqlTabelModel::fetchAll(&model);
        view.verticalScrollBar()->setValue(1500);
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
        const int x = view.horizontalScrollBar()->value();
        const int top = view.rowAt(0);
        // Guards the case itself: near the top of the list, a lost scroll position would be hard
        // to tell from a kept one.
        QVERIFY(top > 1000);
        QSignalSpy refreshed(&view, &XTableView::refreshed);
        // The row is changed straight in the database, behind the model's back, so the new note
        // can only show up if refresh() reads again. With row 1500 at the top, id 1501 is changed.
        QVERIFY(exec(QStringLiteral("UPDATE item SET note = '改' WHERE id = %1").arg(top + 1)));
        view.refresh();
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(view.verticalScrollBar()->value(), 1500);
        QCOMPARE(view.horizontalScrollBar()->value(), x);
        // The same row must be at the top, not only the same scroll bar value.
        QCOMPARE(view.rowAt(0), top);
        QCOMPARE(model.data(model.index(top, 5)).toString(), QStringLiteral("改"));
    }

    // A list read in pages holds every row once, in key order, however it is walked: straight down
    // (as an export or a scrolling user does), down and back to near the top and down again, or
    // under a filter.
    void pagedListWalks_data()
    {
        QTest::addColumn<QString>("filter");
        // rows read one after the other from each start up to its end (-1: the last row)
        QTest::addColumn<QList<int>>("walks");
        // the pages found walking the table in key order
        QTest::addColumn<bool>("keyOrder");
        // each page found as its keys first, then its rows
        QTest::addColumn<bool>("keysFirst");
        QTest::newRow("straight down") << QString() << QList<int> { 0, -1 } << false << false;
        QTest::newRow("to the end, then back") << QString() << QList<int> { 0, -1, 10, -1 } << false << false;
        // Read in pairs: rows 0 to 999, then 5 to 49 again, then 2500 to the end. Getting to row
        // 2500 makes the model read the 1500 rows in between as well.
        QTest::newRow("back, then past what was read")
            << QString() << QList<int> { 0, 1000, 5, 50, 2500, -1 } << false << false;
        // 428 of the widths from 1 to 3000 can be divided by 7. The second condition adds the row
        // whose note refreshKeepsScrollPosition has set, if it isn't among them.
        QTest::newRow("filtered") << QStringLiteral("width % 7 = 0 OR note IS NOT NULL") << QList<int> { 0, -1, 5, 40 }
                                  << false << false;
        // The expected list is empty, so the walk has no step and only the final counts are
        // checked.
        QTest::newRow("nothing matches") << QStringLiteral("width < 0") << QList<int> { 0, -1 } << false << false;
        // the condition's own text looks like the place holders of a statement filled in with arg()
        QTest::newRow("search patterns") << QStringLiteral("code LIKE '%1%' OR name LIKE '%2%3%'")
                                         << QList<int> { 0, -1, 10, 300 } << false << false;
        QTest::newRow("search patterns, keys first")
            << QStringLiteral("code LIKE '%1%' OR name LIKE '%2%3%'") << QList<int> { 0, -1, 10, 300 } << false << true;
        // Leaves the widths that neither 5 nor 7 divides: 3000 - 600 - 428 + 85 = 2057 rows. The
        // 85 are the multiples of 35, which were taken off twice.
        const QString nested = QStringLiteral(
            "id IN (SELECT id FROM item WHERE width % 5 <> 0 AND id IN (SELECT id FROM item WHERE width % 7 <> 0))");
        QTest::newRow("nested subqueries") << nested << QList<int> { 0, -1, 10, -1 } << false << false;
        QTest::newRow("nested subqueries, in key order") << nested << QList<int> { 0, -1, 10, -1 } << true << false;
        // The same walk is repeated for each way of finding pages, since each has to pick up
        // correctly after going back.
        QTest::newRow("in key order, back and on")
            << QString() << QList<int> { 0, 1000, 5, 50, 2500, -1 } << true << false;
        QTest::newRow("in key order, nothing matches")
            << QStringLiteral("id IN (SELECT id FROM item WHERE width < 0)") << QList<int> { 0, -1 } << true << false;
        QTest::newRow("nested subqueries, keys first") << nested << QList<int> { 0, -1, 10, -1 } << false << true;
        QTest::newRow("keys first, back and on")
            << QString() << QList<int> { 0, 1000, 5, 50, 2500, -1 } << false << true;
        QTest::newRow("keys first, filtered")
            << QStringLiteral("width % 7 = 0 OR note IS NOT NULL") << QList<int> { 0, -1, 5, 40 } << false << true;
        QTest::newRow("keys first, nothing matches")
            << QStringLiteral("id IN (SELECT id FROM item WHERE width < 0)") << QList<int> { 0, -1 } << false << true;
    }
    void pagedListWalks()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, walks);
        QFETCH(bool, keyOrder);
        QFETCH(bool, keysFirst);
        // The expected ids come from one plain query that knows nothing of pages, so paged reading
        // is measured against the database itself.
        QList<int> expected;
        // The filter is put in by a single arg() call, which does not look again at the text it
        // has inserted, so a "%1" inside the filter stays as it is.
        QSqlQuery q(QStringLiteral("SELECT id FROM item%1 ORDER BY id")
                        .arg(filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter));
        while (q.next())
            expected << q.value(0).toInt();
        XSqlTabelModel model;
        // The way of reading is chosen before select(), which is the call that starts reading.
        model.setReadInPages(true);
        model.setPagesInKeyOrder(keyOrder);
        model.setPagesByKeysFirst(keysFirst);
        model.setTable(QStringLiteral("item"));
        model.setFilter(filter);
        QVERIFY2(model.select(), qPrintable(model.lastError().text()));
        XTableView view;
        view.setModel(&model);
        // The walk reads here and now, as a caller that needs the rows at once.
        const XSqlTabelModel::FetchNow now(&model);
        // walks holds a start and an end for each stretch, hence the step of two. The end is not
        // read itself, and -1 stands for the number of expected rows.
        for (int w = 0; w < walks.size(); w += 2) {
            const int end = walks.at(w + 1) < 0 ? int(expected.size()) : walks.at(w + 1);
            for (int row = walks.at(w); row < end; ++row) {
                // Reads further pages until the row is there. canFetchMore() ends the loop when
                // the table is exhausted, and the check after it then reports the missing row.
                while (row >= model.rowCount() && model.canFetchMore())
                    model.fetchMore();
                QVERIFY2(row < model.rowCount(), qPrintable(QStringLiteral("row %1 missing").arg(row)));
                QCOMPARE(model.index(row, 0).data().toInt(), expected.at(row));
            }
        }
        // Reads whatever the walk left over, so the count below also finds rows that a page
        // boundary repeated.
        while (model.canFetchMore())
            model.fetchMore();
        QCOMPARE(model.rowCount(), expected.size());
        QCOMPARE(XSqlTabelModel::matchingRows(&model), qint64(expected.size()));
    }

    // The first page of a search, read on another connection (a list's own thread), holds a page of the list's rows in
    // the list's order, whatever road it is read by and however the list is sorted.
    void firstPageReadElsewhere_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("filter");
        // The column the list is sorted on, descending; -1: its key.
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<bool>("keyOrder");
        QTest::addColumn<bool>("keysFirst");
        // Leaves the 2000 widths that 3 does not divide, far more than one page.
        const QString some = QStringLiteral("id IN (SELECT id FROM item WHERE width % 3 <> 0)");
        const QString item = QStringLiteral("item");
        QTest::newRow("plain, by key") << item << QString() << -1 << false << false;
        // Column 4 is height, and no two rows share a height, so the order is settled without a
        // second sort column. The same holds for code.
        QTest::newRow("plain, by height") << item << some << 4 << false << false;
        QTest::newRow("in key order") << item << some << -1 << true << false;
        QTest::newRow("keys first, by key") << item << some << -1 << false << true;
        QTest::newRow("keys first, by height") << item << some << 4 << false << true;
        // Codes sort as text, so C999 comes before C3000 in descending order; the expected ids are
        // sorted by the same database and follow the same rule.
        QTest::newRow("keys first, by code") << item << some << 1 << false << true;
        // Only 39 rows match, which gives a page that is not full.
        QTest::newRow("keys first, a page or less") << item << QStringLiteral("width < 40") << 4 << false << true;
        // A table of a few rows is joined from its own rows, in its own order: the page's keys give the order
        // only when the page says so.
        QTest::newRow("keys first, a table of a few rows, by height")
            << QStringLiteral("few_items") << QStringLiteral("width % 2 = 0") << 4 << false << true;
    }
    void firstPageReadElsewhere()
    {
        QFETCH(QString, table);
        QFETCH(QString, filter);
        QFETCH(int, sortColumn);
        QFETCH(bool, keyOrder);
        QFETCH(bool, keysFirst);
        // The position in this list is the column number in the table, so 4 becomes "height DESC"
        // in the expected query.
        const QStringList columns { "id", "code", "name", "width", "height", "note" };
        QList<int> expected;
        // All three texts go into one arg() call, which fills the places in a single pass, so
        // percent signs in the filter can't be taken for places.
        QSqlQuery q(QStringLiteral("SELECT id FROM %1%2 ORDER BY %3")
                        .arg(table, filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter,
                            sortColumn < 0 ? QStringLiteral("id") : columns.at(sortColumn) + QStringLiteral(" DESC")));
        while (q.next())
            expected << q.value(0).toInt();
        // An empty list would make the comparisons below pass without checking a row.
        QVERIFY(!expected.isEmpty());
        // This model is never selected; it only supplies the table, filter and sort order for the
        // statement.
        ListModel model;
        model.setTable(table);
        model.setFilter(filter);
        if (sortColumn >= 0)
            model.setSort(sortColumn, Qt::DescendingOrder);
        const QString statement
            = XSqlTabelModel::firstPageStatement(&model, model.selectStatement(), keyOrder, keysFirst);
        // Reading needs a connection and the statement's text but not the model, which is what
        // lets another thread do it.
        const XSqlTabelModel::FirstPage page = XSqlTabelModel::readPage(QSqlDatabase::database(), statement);
        QVERIFY2(page.ok, qPrintable(page.error.text()));
        // A page, not the whole list.
        const int pageRows = 256;
        QCOMPARE(page.rows, qMin(int(expected.size()), pageRows));
        // The values lie in one flat list, row after row, so with six columns row 2 starts at 12.
        // The id is the first value of each row.
        const int width = page.fields.count();
        for (int row = 0; row < page.rows; ++row)
            QCOMPARE(page.values.at(size_t(row * width)).toInt(), expected.at(row));
    }

    // Rows of a page not shown yet are whole when shown after the connection was closed and opened again.
    void pagedListAfterTheConnectionOpenedAgain()
    {
        QList<int> expected;
        // With pages of 256 rows, as in firstPageReadElsewhere, 300 rows take in the page read
        // before the connection was closed and one read after it was opened again.
        QSqlQuery q(QStringLiteral("SELECT id FROM item ORDER BY id LIMIT 300"));
        while (q.next())
            expected << q.value(0).toInt();
        XSqlTabelModel model;
        model.setReadInPages(true);
        model.setTable(QStringLiteral("item"));
        QVERIFY(model.select());
        // Only the first row is looked at before closing, so the others are asked for when the
        // query that found them is no longer usable.
        QCOMPARE(model.index(0, 0).data().toInt(), expected.at(0));
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        const XSqlTabelModel::FetchNow now(&model);
        for (int row = 0; row < expected.size(); ++row) {
            // The same walk as in pagedListWalks, now on the reopened connection.
            while (row >= model.rowCount() && model.canFetchMore())
                model.fetchMore();
            QCOMPARE(model.index(row, 0).data().toInt(), expected.at(row));
        }
    }

    // Counts, sums and id lists come from the database under the list's filter, whatever part of the
    // list has been read.
    void sumsAndIdsOfAPagedList()
    {
        XSqlTabelModel model;
        model.setReadInPages(true);
        model.setTable(QStringLiteral("item"));
        model.setFilter(QStringLiteral("width BETWEEN 1001 AND 1400"));
        QVERIFY(model.select());
        // Shows that only part of the 400 rows has been read; without this, the totals below could
        // have come from the rows in memory.
        QVERIFY(model.rowCount() < 400);
        QCOMPARE(XSqlTabelModel::matchingRows(&model), qint64(400));
        // heights are twice the widths: 2 * (1001 + ... + 1400)
        QCOMPARE(XSqlTabelModel::sum(&model, QStringLiteral("height")), 960400.0);
        QList<qint64> ids = XSqlTabelModel::ids(&model);
        // Sorted here because the case checks which ids are returned and not their order.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids.size(), 400);
        QCOMPARE(ids.first(), qint64(1001));
        QCOMPARE(ids.last(), qint64(1400));
    }

    void refreshOfOtherModels()
    {
        XTableView view;
        // A model without a database has nothing to read again, yet refresh() must still send its
        // signal and leave the scroll position alone.
        QStandardItemModel model(500, 3);
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        view.verticalScrollBar()->setValue(200);
        QSignalSpy refreshed(&view, &XTableView::refreshed);
        view.refresh();
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(view.verticalScrollBar()->value(), 200);
    }

    void exportAsksForAFile_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("typed");
        QTest::newRow("chosen") << false << "列表.xls";
        QTest::newRow("cancelled") << true << "列表.xls";
        // The spreadsheet's extension is added to a name typed without one.
        QTest::newRow("typed without extension") << false << "列表";
    }
    void exportAsksForAFile()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, typed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("列表.xls"));
        // Cleared so that the check at the end sees only what this run stores.
        LocalSetting::setValue(QStringLiteral("last_location"), QString());
        XTableView view;
        XSqlTabelModel model;
        showItems(view, model);
        DialogScript script;
        script.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("导出到Excel"));
            if (cancel) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(dir.path());
            // fileNameEdit is the name field inside Qt's own file dialog; a dialog of the platform
            // would have no such child.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own checks still run.
            static_cast<QDialog*>(dialog)->accept();
        });
        QString message;
        // Only a finished export opens the result window. A handler queued for a cancelled one
        // would never be used, and script.done() would fail.
        if (!cancel) {
            script.then([&](QWidget* w) {
                message = w->findChild<QLabel*>(QStringLiteral("lInfo"))->text();
                w->close();
            });
        }
        // The call returns after both windows have been answered, so no waiting is needed before
        // the checks.
        view.toExcel();
        QVERIFY(script.done());
        QCOMPARE(script.unexpected(), 0);
        // Each row expects the same path, so the name typed without an extension must have gained
        // ".xls".
        QCOMPARE(QFile::exists(path), !cancel);
        QCOMPARE(message, cancel ? QString() : QStringLiteral("导出数据成功"));
        // The folder is remembered after an export only; cancelling leaves the setting empty.
        QCOMPARE(LocalSetting::getLastLocation(), cancel ? QString() : QDir(dir.path()).absolutePath());
    }

    // The whole list goes out under the list's filter and order without its hidden columns, also
    // past the rows read so far; a selection sends only the selected rows.
    void exportWritesTheListAsShown_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QList<QStringList>>("expected");
        // The filter keeps the widths 2998 to 3000 and the sort turns them round. The id is
        // missing because its column is hidden, and the NULL note is written as empty text.
        QTest::newRow("whole list") << false
                                    << QList<QStringList> { { "C3000", "门3000", "3000", "6000", "" },
                                           { "C2999", "门2999", "2999", "5998", "" },
                                           { "C2998", "门2998", "2998", "5996", "" } };
        // Row 1 is the second in the sorted list, so the selection must send C2999 and not the row
        // with id 1.
        QTest::newRow("selected rows") << true << QList<QStringList> { { "C2999", "门2999", "2999", "5998", "" } };
    }
    void exportWritesTheListAsShown()
    {
        QFETCH(bool, select);
        QFETCH(QList<QStringList>, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("列表.xls"));
        XTableView view;
        XSqlTabelModel model;
        model.setTable(QStringLiteral("item"));
        model.setFilter(QStringLiteral("width > 2997"));
        model.setSort(3, Qt::DescendingOrder);
        model.select();
        view.setModel(&model);
        view.hideColumn(0);
        // Makes a click or selectRow() take whole rows, which the export then treats as the rows
        // to send.
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        if (select)
            view.selectRow(1);
        DialogScript script;
        script.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            dialog->setDirectory(dir.path());
            // The name alone is typed, since the folder has been set on the dialog just before.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
            static_cast<QDialog*>(dialog)->accept();
        });
        QString message;
        script.then([&](QWidget* w) {
            message = w->findChild<QLabel*>(QStringLiteral("lInfo"))->text();
            w->close();
        });
        view.toExcel();
        QVERIFY(script.done());
        QCOMPARE(message, QStringLiteral("导出数据成功"));
        QList<QStringList> rows;
        // With false the caption row is handed over like any other; the next case passes true and
        // gets the data rows alone.
        QVERIFY(ExcelHelper::readRows(path, false, [&](const QStringList& cells) {
            rows << cells;
            return true;
        }));
        // The captions (the last one may be renamed by another case) head the rows.
        QVERIFY(!rows.isEmpty());
        // Takes the caption row off the list, so that what remains can be compared with the
        // expected rows. Only four captions are checked because renameFromHeader changes the
        // fifth.
        QCOMPARE(rows.takeFirst().mid(0, 4), (QStringList { "编号", "名称", "宽", "高" }));
        QCOMPARE(rows, expected);
    }

    // Characters the file can't hold are left out, and the user is told how many.
    void exportTellsOfLeftOutCharacters_data()
    {
        QTest::addColumn<bool>("select");
        QTest::newRow("whole list") << false;
        QTest::newRow("selected rows") << true;
    }
    void exportTellsOfLeftOutCharacters()
    {
        QFETCH(bool, select);
        // Removes a row left over from a run that stopped before its own clean-up at the end.
        QVERIFY(exec(QStringLiteral("DELETE FROM item WHERE code = 'CTRL'")));
        // The name holds two control characters, one between the two letters and one after them,
        // so the message has to count 2.
        QVERIFY(exec(QStringLiteral("INSERT INTO item (code, name, width, height) VALUES "
                                    "('CTRL', CONCAT('门', CHAR(1), '窗', CHAR(27)), 1, 1)")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("控制字符.xls"));
        XTableView view;
        XSqlTabelModel model;
        model.setTable(QStringLiteral("item"));
        model.setFilter(QStringLiteral("code = 'CTRL'"));
        model.select();
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        // Exporting a selection and exporting the whole list are both tried, because each has to
        // count the characters it leaves out.
        if (select)
            view.selectRow(0);
        DialogScript script;
        script.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            dialog->setDirectory(dir.path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
            static_cast<QDialog*>(dialog)->accept();
        });
        QString message;
        script.then([&](QWidget* w) {
            message = w->findChild<QLabel*>(QStringLiteral("lInfo"))->text();
            w->close();
        });
        view.toExcel();
        QVERIFY(script.done());
        // Only the start is compared, because the note on the missing characters is added to the
        // usual message.
        QVERIFY2(message.startsWith(QStringLiteral("导出数据成功")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("有 2 个控制字符")), qPrintable(message));
        QList<QStringList> rows;
        QVERIFY(ExcelHelper::readRows(path, true, [&](const QStringList& cells) {
            rows << cells;
            return true;
        }));
        QCOMPARE(rows.size(), 1);
        // The letters on both sides of the removed character now stand next to each other, with
        // nothing put in its place.
        QVERIFY(rows.at(0).contains(QStringLiteral("门窗")));
        // The other cases count on a table of exactly 3000 rows.
        QVERIFY(exec(QStringLiteral("DELETE FROM item WHERE code = 'CTRL'")));
    }

    void printOpensThePreview()
    {
        XTableView view;
        view.setWindowTitle(QStringLiteral("订单列表"));
        XSqlTabelModel model;
        showItems(view, model);
        DialogScript script;
        int pages = 0;
        script.then([&](QWidget* w) {
            auto* preview = qobject_cast<TDPreviewDialog*>(w);
            QVERIFY(preview);
            // The number is taken inside the handler, while the preview is still open.
            pages = preview->pages();
            w->close();
        });
        view.print();
        // 3000 / 35 is 85.7 and 3000 / 32 is 93.75; a started page counts as a whole one, which
        // gives 86 or 94.
        QVERIFY(script.done());
        // 3000 rows at 35 a page (A4) or 32 (Letter).
        QVERIFY2(pages == 86 || pages == 94, qPrintable(QString::number(pages)));
    }
};

// With --hidden-columns-of NAME the program only builds a view of that name, as a list window of
// the next program run would, and prints the columns it hides.
int main(int argc, char** argv)
{
    // Widgets need the application object first, and both ways of running build a view.
    QApplication app(argc, argv);
    // Handled before Qt Test sees the arguments, since it would reject an option it does not know.
    if (argc == 3 && qstrcmp(argv[1], "--hidden-columns-of") == 0) {
        XTableView view;
        // Named before it gets its model, as hiddenColumnsSurviveRestart does; the stored columns
        // are applied when the model is set.
        view.setObjectName(QString::fromLocal8Bit(argv[2]));
        QStandardItemModel model(1, 6);
        view.setModel(&model);
        QStringList hidden;
        for (int c = 0; c < model.columnCount(); ++c) {
            if (view.isColumnHidden(c))
                hidden << QString::number(c);
        }
        // Prints the numbers joined by commas, such as "1,4", or an empty line if no column is
        // hidden. The starting test reads this from standard output.
        std::printf("%s\n", qPrintable(hidden.join(QLatin1Char(','))));
        return 0;
    }
    TestTableView test;
    // qExec returns 0 if all cases passed, so the exit code tells whether the run succeeded.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tableview.moc"
