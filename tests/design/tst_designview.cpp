/*
 * Drives the grid of design tiles and its dialog as a user would, with clicks, keys and answered
 * message boxes, and compares the tiles with the rows in the database. Each test starts with no
 * designs, no groups and the super user logged in. Filters choose which designs the grid lists,
 * tiles are built from that list, and the selected tiles are what the delete and export commands
 * work on. Rows may arrive on a thread of the list, so tests that look at visible tiles wait for
 * it first. Answers to modal dialogs must be prepared before the command that opens them, because
 * the command does not return until the dialog closes.
 */
#include "designbox.h"
#include "designdlg.h"
#include "designexport.h"
#include "designmodel.h"
#include "designtest.h"
#include "designview.h"
#include "globalparam.h"
#include "listpages.h"
#include "localsetting.h"
#include "rolemodel.h"
#include "statementlog.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace DesignTest;

// The grid of design tiles and the catalogue dialog around it, offscreen on the real server.
class TestDesignView : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tmp;

    static QStringList names(const QList<DesignBox*>& tiles)
    {
        QStringList list;
        for (DesignBox* t : tiles)
            list << t->designName();
        return list;
    }
    // Gives the names in the order of the tiles, not in the order they were clicked.
    static QStringList checked(DesignView& view)
    {
        QStringList list;
        for (DesignBox* t : view.tiles())
            if (t->isChecked())
                list << t->designName();
        return list;
    }
    // Returns null if no tile has the name, so callers must ask for a design the current filter
    // lists.
    static DesignBox* tile(DesignView& view, const QString& name)
    {
        for (DesignBox* t : view.tiles())
            if (t->designName() == name)
                return t;
        return nullptr;
    }
    // Loads the account into the shared current user without asking for a password. The change
    // outlasts the test, which is why init() logs the super user in again.
    static void login(const QString& name) { UserModel::currentUser()->loadByName(name); }

    // An account whose role holds only the given privileges.
    static void loginWith(const QStringList& privileges)
    {
        // The account may remain from an earlier call; it is removed so that the new one can take
        // the same name with another role.
        QSqlQuery("DELETE FROM `user` WHERE `username` = 'designer'");
        RoleModel role(-1);
        // The role name is built from the number of privileges and their texts, so a different set
        // gets a different role.
        role.role = QString("设计员%1").arg(privileges.size()) + privileges.join("");
        role.setPrivileges(privileges);
        // A failing QVERIFY returns from this helper only. The calling test would then go on with
        // the earlier user, though it is already marked as failed.
        QVERIFY(role.save());
        UserModel user(-1);
        user.username = "designer";
        user.role = role.role;
        user.setPlainPassword("secret");
        QVERIFY(user.save());
        login("designer");
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        // Comes after the database set-up, since the parameters are loaded again for the test
        // database.
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clear("design");
        clear("design_group");
        login(UserModel::superUserName());
    }

    // With no group table the grid lists every design; a short last row stays at the left.
    void layoutOfSevenTiles()
    {
        for (int i = 1; i <= 7; ++i)
            addDesign(QString("d%1").arg(i), "G", i);
        DesignView view;
        QCOMPARE(view.tiles().size(), 7);
        auto* grid = qobject_cast<QGridLayout*>(view.widget()->layout());
        QVERIFY(grid);
        // Three tiles to a row: seven designs fill rows 0 and 1 and leave one tile at row 2,
        // column 0.
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->itemAtPosition(2, 0)->widget(), view.tiles().at(6));
        QVERIFY(!grid->itemAtPosition(2, 1));
        // The first column takes no share of spare width while the other two do, which keeps the
        // lone tile of the last row at the left.
        QCOMPARE(grid->columnStretch(0), 0);
        QCOMPARE(grid->columnStretch(1), 1);
        QCOMPARE(grid->columnStretch(2), 1);
    }

    // Once the group tree is stored, the grid still starts with every design: none is hidden until a
    // group is clicked, and designs without a group (or of a group no longer in the tree) stay there.
    void startsWithEveryDesignOnceGroupsExist()
    {
        QSqlQuery q;
        // A small tree: a root with a blank name on row 1 and two groups below it that point to
        // that row. The group 旧 is left out on purpose.
        QVERIFY(q.exec("INSERT INTO `design_group` (`row_num`, `column_num`, `parent_row`, `name`, `level`) VALUES "
                       "(1, 1, 0, '   ', 0), (2, 1, 1, '门', 1), (3, 1, 1, '窗', 1)"));
        addDesign("门A", "门", 1);
        addDesign("无组", "", 1);
        addDesign("旧组", "旧", 1);
        // Written in SQL to get a group that is NULL, a case apart from the empty group of the
        // design added above.
        QVERIFY(q.exec("INSERT INTO `design` (`name`, `group`, `priority`) VALUES ('空组', NULL, 1)"));
        DesignView view;
        QStringList shown = names(view.tiles());
        // Both lists are sorted, as this test is about which designs are shown and not about their
        // order.
        shown.sort();
        QStringList all { "门A", "无组", "旧组", "空组" };
        all.sort();
        QCOMPARE(shown, all);
        DesignDlg dlg;
        QCOMPARE(dlg.findChild<DesignView*>("view")->designCount(), 4);
    }

    // Selecting a design far down a long list builds its tile and the rows around it, not the whole
    // list, and scrolls it into view; deleting and exporting the selection build no more tiles either.
    void selectingAFarDesignBuildsOnlyAroundIt()
    {
        QList<int> ids;
        // The numbers are padded to two digits, 样式00 to 样式89, and the priority rises with them, so
        // the design at index 80 is far down the list.
        for (int i = 0; i < 90; ++i)
            ids << addDesign(QString("样式%1").arg(i, 2, 10, QLatin1Char('0')), "G", i);
        DesignView view;
        // The small size makes sure that only a few rows fit; a window tall enough for all 90
        // designs would build every tile.
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.builtTileCount() < 30);
        view.selectDesign(ids.at(80));
        QVERIFY2(view.builtTileCount() < 45, qPrintable(QString::number(view.builtTileCount())));
        DesignBox* far = nullptr;
        // findChildren sees just the tiles that exist. Asking tiles() here would cover the whole
        // list and upset the counts being checked.
        for (DesignBox* box : view.findChildren<DesignBox*>())
            if (box->designId() == ids.at(80))
                far = box;
        QVERIFY(far);
        QVERIFY(far->isChecked());
        // The tile's corner is translated into the coordinates of the viewport, so that contains()
        // proves the whole tile is in view and not only an edge of it.
        const QRect shown(far->mapTo(view.viewport(), QPoint(0, 0)), far->size());
        QVERIFY(view.viewport()->rect().contains(shown));
        QCOMPARE(view.selectedIds(), QList<int>({ ids.at(80) }));
        QVERIFY(view.builtTileCount() < 45);
        // Scrolling back to the top builds the first rows as they come into view.
        view.verticalScrollBar()->setValue(0);
        // Their rows come on the list's own thread.
        QVERIFY(TestSupport::waitForList(view.listModel()));
        bool firstBuilt = false;
        for (DesignBox* box : view.findChildren<DesignBox*>())
            firstBuilt = firstBuilt || (box->designId() == ids.at(0) && box->isVisible());
        QVERIFY(firstBuilt);
        // tiles() answers for all 90 designs, so it comes last, when the number of built tiles no
        // longer matters.
        QCOMPARE(view.tiles().size(), 90);
    }

    void filters()
    {
        addDesign("门A", "门", 2);
        addDesign("门B", "门", 1);
        addDesign("窗A", "窗", 1);
        addDesign("格", "门/子", 1);
        DesignView view;
        // Listed by group, then by priority: 门B (1) precedes 门A (2), though it was added later.
        QCOMPARE(names(view.tiles()), QStringList({ "窗A", "门B", "门A", "格" }));
        view.filterByGroup("门");
        // The group must match exactly; 门/子 is not included until it is named itself in
        // filterByGroups.
        QCOMPARE(names(view.tiles()), QStringList({ "门B", "门A" }));
        QCOMPARE(view.currentGroupName(), QString("门"));
        view.filterByGroups({ "门", "门/子" });
        QCOMPARE(names(view.tiles()), QStringList({ "门B", "门A", "格" }));
        // A name search covers every group, so 窗A is found too. The current group stays 门 all the
        // same.
        view.filterByName("A");
        QCOMPARE(names(view.tiles()), QStringList({ "窗A", "门A" }));
        QCOMPARE(view.currentGroupName(), QString("门"));
        view.filterByName("%");
        QVERIFY(view.tiles().isEmpty());
    }

    // Typing in the search reuses the tiles it built; a refresh builds them anew.
    void tilesKeptAcrossFilters()
    {
        addDesign("a1", "G", 1);
        addDesign("a2", "G", 2);
        DesignView view;
        // The pointers are compared later, not the names: equal pointers prove that the same tile
        // objects were reused.
        const QList<DesignBox*> first = view.tiles();
        view.filterByName("a1");
        QCOMPARE(view.tiles(), QList<DesignBox*>({ first.at(0) }));
        view.filterByName("");
        QCOMPARE(view.tiles(), first);
        // The row is changed behind the view's back, so only a new reading of the database can
        // show the new name.
        QSqlQuery("UPDATE `design` SET `name` = 'renamed' WHERE `name` = 'a2'");
        view.refresh();
        QCOMPARE(names(view.tiles()), QStringList({ "a1", "renamed" }));
    }

    void selectDesignOnEmptyGrid()
    {
        const int id = addDesign("孤", "别组", 1);
        DesignView view;
        view.filterByName("没有");
        QVERIFY(view.tiles().isEmpty());
        // The design is not in the grid, so the view switches to its group to show it. The tile is
        // listed but left unchecked.
        view.selectDesign(id);
        QCOMPARE(names(view.tiles()), QStringList({ "孤" }));
        QVERIFY(checked(view).isEmpty());
        QCOMPARE(view.currentGroupName(), QString("别组"));
    }

    void singleSelection()
    {
        addDesign("A", "G", 1);
        addDesign("B", "G", 2);
        DesignView view;
        view.show();
        // The spy must exist before the clicks, as it counts only signals sent after it was made.
        QSignalSpy changed(&view, &DesignView::currentDesignChanged);
        DesignBox* a = tile(view, "A");
        DesignBox* b = tile(view, "B");
        // Both tiles are looked up before the log starts, so that it holds only what the clicks
        // themselves send to the server.
        StatementLog log;
        QTest::mouseClick(a, Qt::LeftButton);
        QTest::mouseClick(b, Qt::LeftButton);
        log.stop();
        // A clicked tile holds its design's row: the click waits on no server.
        QVERIFY2(log.statements().isEmpty(), qPrintable(log.statements().join(QLatin1String("; "))));
        QCOMPARE(checked(view), QStringList({ "B" }));
        QCOMPARE(changed.count(), 2);
        // The signal carries the group at 0, the name at 1 and the priority at 3.
        QCOMPARE(changed.last().at(0).toString(), QString("G"));
        QCOMPARE(changed.last().at(1).toString(), QString("B"));
        QCOMPARE(changed.last().at(3).toDouble(), 2.0);
        // Clicking the tile that is already chosen neither unchecks it nor reports a change; the
        // count stays at 2.
        QTest::mouseClick(tile(view, "B"), Qt::LeftButton);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(checked(view), QStringList({ "B" }));
        view.selectDesign(DesignModel::getIdsByName("A").first());
        QCOMPARE(checked(view), QStringList({ "A" }));
    }

    // A search's designs and its tiles' rows come from the list's own thread, only the last search's shown; a
    // caller holding FetchNow gets them at once.
    void searchesReadOnTheListsThread()
    {
        addDesign("A", "G", 1);
        addDesign("B", "G", 2);
        DesignView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The two searches follow each other without waiting, so the second overtakes the first;
        // tile A must not turn up late.
        view.filterByName("A");
        view.filterByName("B");
        QVERIFY(TestSupport::waitForList(view.listModel()));
        // Collects the visible tiles only, since tiles kept from an earlier filter may still exist
        // as hidden children.
        const auto shown = [&view] {
            QStringList out;
            for (DesignBox* box : view.findChildren<DesignBox*>())
                if (box->isVisible())
                    out << box->designName();
            out.sort();
            return out;
        };
        QCOMPARE(shown(), QStringList({ "B" }));
        {
            // Works for as long as the object lives. Inside this block the search is complete on
            // return, so nothing is waited for.
            const XSqlTabelModel::FetchNow now(view.listModel());
            view.filterByName("");
            QVERIFY(!ListPages::readingRows(view.listModel()));
            QCOMPARE(shown(), QStringList({ "A", "B" }));
        }
        // The block has ended, so reading is on the list's thread again and the test has to wait.
        view.refresh();
        QVERIFY(TestSupport::waitForList(view.listModel()));
        QCOMPARE(shown(), QStringList({ "A", "B" }));
    }

    // Holding Ctrl selects several tiles; releasing it goes back to one.
    void multipleSelectionWithCtrl()
    {
        for (const char* n : { "A", "B", "C", "D" })
            addDesign(n, "G", 1);
        DesignView view;
        view.show();
        // The clicks below carry no Ctrl modifier; the view switches to multiple selection on the
        // key press itself, so press and release must both reach it.
        QTest::keyPress(&view, Qt::Key_Control);
        for (const char* n : { "A", "B", "C" })
            QTest::mouseClick(tile(view, n), Qt::LeftButton);
        QCOMPARE(checked(view), QStringList({ "A", "B", "C" }));
        QTest::keyRelease(&view, Qt::Key_Control);
        // The first click after the release drops the three earlier tiles and leaves only D.
        QTest::mouseClick(tile(view, "D"), Qt::LeftButton);
        QCOMPARE(checked(view), QStringList({ "D" }));
    }

    void deleteAsksFirst()
    {
        addDesign("A", "G", 1);
        addDesign("B", "G", 2);
        DesignView view;
        view.show();
        {
            // Prepared before del(), which waits in its question. The question is asked even when
            // nothing is selected, and then counts 0 designs.
            ModalWatcher watcher("是(Y)");
            view.del();
            QCOMPARE(watcher.texts.value(0), QString("您确定要删除0个吗"));
        }
        QCOMPARE(rowCount("design"), 2);
        // Switched on first so that both tiles can stay checked together.
        view.setMultiSelection(true);
        view.tiles().at(0)->setChecked(true);
        view.tiles().at(1)->setChecked(true);
        {
            // Answering no keeps both rows, and exactly one question was put.
            ModalWatcher watcher("否(N)");
            QTest::keyClick(&view, Qt::Key_Delete);
            QCOMPARE(watcher.texts.size(), 1);
        }
        QCOMPARE(rowCount("design"), 2);
        {
            ModalWatcher watcher("是(Y)");
            QTest::keyClick(&view, Qt::Key_Delete);
            QCOMPARE(watcher.texts.value(0), QString("您确定要删除2个吗"));
        }
        QCOMPARE(rowCount("design"), 0);
        QVERIFY(view.tiles().isEmpty());
    }

    void cloneCopiesIntoTheGroup()
    {
        // Only A gets a picture. The others raise the highest priority of the group to 4.
        for (int i = 1; i <= 4; ++i)
            addDesign(i == 1 ? "A" : QString("x%1").arg(i), "G", i, i == 1 ? png(Qt::red) : QByteArray());
        // These columns are filled by SQL because addDesign is given only name, group, priority
        // and picture here.
        QSqlQuery("UPDATE `design` SET `script` = 's', `script_ext` = 'e', `note` = 'n' WHERE `name` = 'A'");
        DesignView view;
        const int a = DesignModel::getIdsByName("A").first();
        view.clone(a);
        const QList<int> ids = DesignModel::getIdsByName("A副本");
        QCOMPARE(ids.size(), 1);
        DesignModel copy(ids.first());
        QCOMPARE(copy.group, QString("G"));
        QCOMPARE(copy.tag, QString("A副本"));
        // The copy goes to the end of its group: highest priority 4, plus 1, gives 5.
        QCOMPARE(copy.priority, 5.0);
        QCOMPARE(copy.script, QString("s"));
        QCOMPARE(copy.script_ext, QString("e"));
        QCOMPARE(copy.picture, png(Qt::red));
        // The note is not copied, while script, script_ext and picture are; the tag becomes the
        // new name.
        QVERIFY(copy.note.isEmpty());
        QVERIFY(names(view.tiles()).contains("A副本"));
        // A second copy would repeat the copy's name: the clerk is told so.
        DialogAnswer::press("确定");
        view.clone(a);
        QVERIFY2(DialogAnswer::lastText().contains("已经存在"), qPrintable(DialogAnswer::lastText()));
        // Four designs and one copy make 5, so the refused second copy left no row.
        QCOMPARE(rowCount("design"), 5);
    }

    void exportAndImport()
    {
        addDesign("甲", "旧组", 1, png(Qt::red));
        addDesign("乙", "旧组", 2);
        DesignView view;
        const QString empty = tmp.filePath("empty.fmz");
        {
            ModalWatcher watcher("确定");
            // With no tile checked the export reports failure, yet the file is still created, as
            // the next check shows.
            QVERIFY(!view.exportTo(empty));
            QVERIFY(watcher.texts.value(0).contains("导出失败"));
        }
        QVERIFY(QFile::exists(empty));
        {
            ModalWatcher watcher("确定");
            QVERIFY(!view.exportTo(tmp.filePath("no/such/dir/x.fmz")));
            QVERIFY(watcher.texts.value(0).contains("导出失败"));
        }
        view.setMultiSelection(true);
        for (DesignBox* t : view.tiles())
            t->setChecked(true);
        const QString file = tmp.filePath("two.fmz");
        {
            ModalWatcher watcher("确定");
            QVERIFY(view.exportTo(file));
            QVERIFY(watcher.texts.value(0).contains("导出成功"));
        }
        // An import stores into the current group, so this decides where the designs go, whatever
        // group they came from.
        view.filterByGroup("新组");
        {
            ModalWatcher watcher("确定");
            QVERIFY(!view.importFrom(file)); // the names exist
            QVERIFY(watcher.texts.value(0).contains("导入失败"));
        }
        QCOMPARE(rowCount("design"), 2);
        // The names have to be free before the same file can be imported.
        QSqlQuery("DELETE FROM `design`");
        {
            ModalWatcher watcher("确定");
            QVERIFY(view.importFrom(file));
            QVERIFY(watcher.texts.value(0).contains("导入成功"));
        }
        // The view shows the imported designs without a separate refresh, in order of priority, 1
        // before 2.
        QCOMPARE(names(view.tiles()), QStringList({ "甲", "乙" }));
        QCOMPARE(DesignModel::getIdsByGroup("新组").size(), 2);
    }

    // A new firm's empty catalogue is offered the shipped sample at its import, chosen already: the
    // casement window, the sliding door and the door come in with their formulas. A catalogue that
    // holds designs starts the import where the user was last.
    void emptyCatalogueOffersTheSample()
    {
        QSqlQuery("DELETE FROM `design`");
        DesignView view;
        view.show();
        QStringList offered;
        // Set up before importData(), because the file dialog opens inside that call. The offered
        // files are noted before the dialog is closed.
        DialogAnswer::handleNext<QFileDialog>([&offered](QFileDialog* d) {
            offered = d->selectedFiles();
            // QFileDialog keeps its own accept() protected, so it is called through the base
            // class, where it is public.
            static_cast<QDialog*>(d)->accept();
        });
        DialogAnswer::press("确定");
        view.importData();
        QCOMPARE(DialogAnswer::lastText(), QString("导入成功"));
        // The dialog gives absolute paths, so the sample's path is made absolute before the two
        // are compared.
        QCOMPARE(offered, QStringList { QFileInfo(DesignModel::sampleFile()).absoluteFilePath() });
        QStringList shown = names(view.tiles());
        shown.sort();
        QStringList sample { "平开窗", "推拉门", "平开门" };
        sample.sort();
        QCOMPARE(shown, sample);
        for (const char* name : { "平开窗", "推拉门", "平开门" }) {
            QSqlQuery q;
            q.prepare("SELECT `script` FROM `design` WHERE `name` = ?");
            q.addBindValue(QString::fromUtf8(name));
            QVERIFY(q.exec() && q.next());
            QVERIFY2(q.value(0).toString().contains("输出型材("), name);
        }

        // Three designs are stored now, so the sample must no longer be suggested. The dialog is
        // cancelled and the count stays at 3.
        DialogAnswer::handleNext<QFileDialog>([&offered](QFileDialog* d) {
            offered = d->selectedFiles();
            static_cast<QDialog*>(d)->reject();
        });
        view.importData();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(!offered.contains(QFileInfo(DesignModel::sampleFile()).absoluteFilePath()));
        QCOMPARE(rowCount("design"), 3);
    }

    // Every command that changes designs asks for its privilege itself.
    void commandsCheckPrivileges()
    {
        const int id = addDesign("A", "G", 1);
        DesignView view;
        view.show();
        // A design is selected beforehand, so that the refusals come from the missing privilege
        // and not from an empty selection.
        view.setMultiSelection(true);
        view.tiles().first()->setChecked(true);
        // The account changes after the view was built, so the commands must ask for the privilege
        // when they run and not rely on what held at the start.
        loginWith({ "公式->搜索" });
        ModalWatcher watcher("确定");
        view.del();
        QTest::keyClick(&view, Qt::Key_Delete);
        view.clone(id);
        view.addBasic();
        view.addExt();
        view.edit();
        view.exportData();
        view.importData();
        // Eight calls, eight messages: the Delete key counts separately from del(), so both routes
        // are covered.
        QCOMPARE(watcher.texts.size(), 8);
        for (const QString& text : watcher.texts)
            QVERIFY2(text.contains("权限"), qPrintable(text));
        QCOMPARE(rowCount("design"), 1);
    }

    void dialogPicks()
    {
        const int id = addDesign("A", "G", 1);
        DesignDlg dlg;
        dlg.show();
        QSignalSpy picked(&dlg, &DesignDlg::designSelected);
        auto* view = dlg.findChild<DesignView*>("view");
        QTest::mouseDClick(view->tiles().first(), Qt::LeftButton);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.last().first().toInt(), id);
        // By default the dialog stays open after a pick, so that several designs can be taken in
        // turn.
        QVERIFY(dlg.isVisible());

        dlg.setKeepOpen(false);
        bool hiddenFirst = false;
        // Runs while the signal is being sent and notes whether the dialog has already gone.
        // Receivers that open windows of their own then find it out of the way.
        connect(&dlg, &DesignDlg::designSelected, this, [&]() { hiddenFirst = !dlg.isVisible(); });
        QTest::mouseDClick(view->tiles().first(), Qt::LeftButton);
        QVERIFY(hiddenFirst);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        // The dialog can be shown again after it was accepted, and close() hides it.
        dlg.show();
        dlg.close();
        QVERIFY(!dlg.isVisible());
    }

    void dialogSearches()
    {
        addDesign("门A", "门", 1);
        addDesign("窗A", "窗", 1);
        addDesign("格条1", "格条计算", 1);
        DesignDlg dlg;
        auto* view = dlg.findChild<DesignView*>("view");
        auto* name = dlg.findChild<QLineEdit*>("leSearchName");
        QSignalSpy reloads(view, &DesignView::reloaded);
        QTest::keyClicks(name, "A1x");
        // Each key starts a search: "A", "A1" and "A1x", the last of which matches nothing.
        QCOMPARE(reloads.count(), 3);
        QVERIFY(view->tiles().isEmpty());
        name->setText("A");
        // Shows the design of the group 格条计算 and leaves the search text as it is, unlike
        // searchByGroups and showAll, which replace the filter.
        dlg.showGridBarDesigns();
        QCOMPARE(name->text(), QString("A"));
        QCOMPARE(names(view->tiles()), QStringList({ "格条1" }));
        reloads.clear();
        dlg.searchByGroups({ "门" });
        // A search by groups empties the name field, so the text on screen does not contradict the
        // list.
        QCOMPARE(name->text(), QString());
        QCOMPARE(names(view->tiles()), QStringList({ "门A" }));
        reloads.clear();
        dlg.showAll();
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(view->tiles().size(), 3);
        // Emptying a filled field could start a search of its own. The count of 1 below shows that
        // showAll() reloads once, with text in the field or without.
        name->setText("x");
        reloads.clear();
        dlg.showAll();
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(view->tiles().size(), 3);
    }

    void currentDesignInfo_data()
    {
        QTest::addColumn<double>("priority");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("half") << 2.5 << "2.5";
        // Six significant digits, a common default for numbers as text, would give 1.23457e+06
        // here.
        QTest::newRow("large") << 1234567.0 << "1234567";
        // The sum is 0.30000000000000004 as a double; the clerk must see 0.3.
        QTest::newRow("sum noise") << 0.1 + 0.2 << "0.3";
    }
    void currentDesignInfo()
    {
        QFETCH(double, priority);
        QFETCH(QString, shown);
        DesignDlg dlg;
        // The tag is HTML. Runs of spaces shrink to one and the two paragraphs join into a single
        // line with a space between them.
        dlg.showCurrentDesignInfo("G", "N", "<p>第一行   有  空格</p>\n<p>第二行</p>", priority);
        QCOMPARE(dlg.findChild<QLineEdit*>("leCurrentPriority")->text(), shown);
        QCOMPARE(dlg.findChild<QTextEdit*>("teCurrentTag")->toPlainText(), QString("第一行 有 空格 第二行"));
        QCOMPARE(dlg.findChild<QLineEdit*>("leCurrentGroup")->text(), QString("G"));
    }

    void dialogPrivileges()
    {
        // The login comes before the dialog is built, since its buttons are checked right after
        // construction.
        loginWith({ "公式->删除", "公式->搜索" });
        DesignDlg dlg;
        auto* view = dlg.findChild<DesignView*>("view");
        QVERIFY(!dlg.findChild<QToolButton*>("tbAdd")->isEnabled());
        QVERIFY(!view->addAction()->isEnabled());
        // This action stays enabled without the right to add; addExt() asks for its privilege when
        // it is run, as commandsCheckPrivileges shows.
        QVERIFY(view->addExtAction()->isEnabled());
        QVERIFY(dlg.findChild<QToolButton*>("tbDel")->isEnabled());
        QVERIFY(dlg.findChild<QToolButton*>("tbSearch")->isEnabled());
        for (const char* name : { "tbEdit", "tbImport", "tbExport" })
            QVERIFY2(!dlg.findChild<QToolButton*>(name)->isEnabled(), name);
        QVERIFY(!dlg.findChild<QPushButton*>("pbSetting")->isEnabled());
        QVERIFY(!dlg.findChild<QCheckBox*>("cbEdit")->isEnabled());
    }

    void settingsRebuildTiles()
    {
        addDesign("A", "G", 1, png(Qt::red));
        // The stored width and the global one are separate values, so both are put to a known
        // state first.
        LocalSetting::setIconWidth(160);
        g_icon_width = 160;
        DesignDlg dlg;
        auto* view = dlg.findChild<DesignView*>("view");
        DesignBox* before = view->tiles().first();
        // Waits for the dialog of the given name, types a width and leaves by the close button, so
        // the new width must be dropped.
        DialogAnswer::handleNext<QDialog>(
            [](QDialog* d) {
                d->findChild<QLineEdit*>("leWidth")->setText("90");
                d->findChild<QPushButton*>("pbClose")->click();
            },
            "DesignSettingDlg");
        // The typed width is asked about before it is dropped.
        DialogAnswer::press(QStringLiteral("是(Y)"));
        dlg.setting();
        QCOMPARE(g_icon_width, 160);
        // The same pointer as before: leaving without saving does not rebuild the tiles.
        QCOMPARE(view->tiles().first(), before);
        DialogAnswer::handleNext<QDialog>(
            [](QDialog* d) {
                d->findChild<QLineEdit*>("leWidth")->setText("90");
                d->findChild<QPushButton*>("pbSave")->click();
            },
            "DesignSettingDlg");
        dlg.setting();
        // Saving updates the global width at once, and the tile now in the grid is drawn with it.
        QCOMPARE(g_icon_width, 90);
        QCOMPARE(view->tiles().first()->iconSize().width(), 90);
        // Settings and globals are not reset by init(), so the width is put back for whatever runs
        // next.
        LocalSetting::setIconWidth(160);
        g_icon_width = 160;
    }
};

QTEST_MAIN(TestDesignView)
#include "tst_designview.moc"
