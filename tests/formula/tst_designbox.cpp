/*
 * Runs DesignBox against the test database: a test inserts a `design` row with SQL, lets a tile
 * load it by id, and then checks the tile's labels, its signals or the row itself. initTestCase
 * sets up the database before the program directory and the global parameters, and init() logs the
 * super user in before every test, which undoes a loginWithout() made by the one before. A dialog
 * would block the test that raises it, so its answer is queued before the call that opens it and
 * checked off afterwards. `design` is not emptied between tests, so each works on the id its own
 * insert returned.
 */
#include "designbox.h"
#include "formulaeditor.h"
#include "globalparam.h"
#include "programdir.h"
#include "rolemodel.h"
#include "testsupport.h"
#include "textedit.h"
#include "usermodel.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

namespace {
// Encodes a 4 by 3 picture of one colour in memory. PNG is lossless, so pictureCacheFile can
// compare pixel (0, 0) with the exact colour.
QByteArray png(const QColor& color)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns the id of the new row, or -1 when the insert fails. The tag and the script are fixed
// here, and loadShowsTheDesign, tagText and formulaSave compare against those texts, so a change
// here must be made there too.
int addDesign(const QString& name, const QString& group, double priority, const QByteArray& picture = {})
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO `design` (`name`, `group`, `priority`, `tag`, `script`, `script_ext`, "
                             "`picture`) VALUES (?, ?, ?, '<b>新</b>', '输出(\"a\")', '', ?)"));
    q.addBindValue(name);
    q.addBindValue(group);
    q.addBindValue(priority);
    q.addBindValue(picture);
    if (!q.exec())
        return -1;
    return q.lastInsertId().toInt();
}

// The column name is pasted into the statement because SQL cannot bind an identifier; the callers
// pass literals only. A failed query or a missing row gives an invalid QVariant, which reads as an
// empty string, and formulaSave counts on that for its deleted row.
QVariant column(const QString& name, int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `%1` FROM `design` WHERE `id` = ?").arg(name));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// Finds a label by its place among the tile's direct children: 0 is the tag, 1 the priority, 2 the
// group with the name in parentheses. A new direct child label placed before these would shift
// every index used below.
QString label(DesignBox* tile, int index)
{
    return tile->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).at(index)->text();
}

// Loads the account into the one shared current user, so the change lasts beyond the calling test
// until init() logs in again.
void login(const QString& name)
{
    UserModel::currentUser()->loadByName(name);
}

// An account whose role lacks the formula privilege.
void loginWithout()
{
    // A QSqlQuery built with a text runs it at once. This clears the account left by an earlier
    // unprivileged data row before the same name is saved again.
    QSqlQuery(QStringLiteral("DELETE FROM `user` WHERE `username` = 'clerk'"));
    RoleModel role(-1);
    role.role = QStringLiteral("录单员");
    role.setPrivileges({ QStringLiteral("工具栏->添加订单") });
    QVERIFY(role.save());
    UserModel user(-1);
    user.username = QStringLiteral("clerk");
    user.role = role.role;
    user.setPlainPassword(QStringLiteral("secret"));
    QVERIFY(user.save());
    login(QStringLiteral("clerk"));
}

// Opens the tile's context menu as a right click does and gives each entry's caption, marked " off"
// when disabled; an empty list when no menu came.
QStringList menuOf(DesignBox* tile, bool expectMenu)
{
    // Filled by the handler below while sendEvent is still running, so it must outlive that call.
    QStringList entries;
    DialogScript dialogs;
    if (expectMenu)
        dialogs.then<QMenu>([&entries](QMenu* menu) {
            for (QAction* a : menu->actions())
                entries << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" off"));
            // The menu has to be closed from inside the handler, or it would stay open and hold up
            // the test.
            menu->close();
        });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), tile->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(tile, &event);
    // The text returned here equals no expected caption, so contextMenu fails even in the row that
    // expects an empty list.
    if (!dialogs.finish())
        return { QStringLiteral("menu not as expected") };
    return entries;
}
}

// The design tile outside a formula run: what it shows of a design, its signals, and the editing
// commands of its context menu with and without the formula privilege.
class TestDesignBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs after every test and every data row, so an answer left over is reported against the
    // test that queued it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init() { login(UserModel::superUserName()); }

    void loadShowsTheDesign()
    {
        // Priority 2.5 must come out as "2.5" in label 1, and group 窗 with name 平开窗 as "窗(平开窗)" in
        // label 2.
        const int id = addDesign(QStringLiteral("平开窗"), QStringLiteral("窗"), 2.5, png(Qt::red));
        DesignBox tile(id, nullptr);
        QVERIFY(tile.isLoaded());
        QCOMPARE(tile.designName(), QStringLiteral("平开窗"));
        QCOMPARE(label(&tile, 0), QStringLiteral("<b>新</b>"));
        QCOMPARE(label(&tile, 1), QStringLiteral("2.5"));
        QCOMPARE(label(&tile, 2), QStringLiteral("窗(平开窗)"));
        // The size is the tile's own and does not follow the 4 by 3 picture.
        QCOMPARE(tile.size(), QSize(180, 170));
        QVERIFY(!tile.icon().isNull());

        // A negative id changes nothing and announces nothing.
        QSignalSpy ready(&tile, &DesignBox::readyToRun);
        tile.loadInfo(-1);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(label(&tile, 2), QStringLiteral("窗(平开窗)"));

        // A design id with no row still loads, with empty labels.
        tile.loadInfo(id + 1000);
        // The id is past the last row inserted, yet the load still emits readyToRun. Only the
        // negative id above stays silent.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(label(&tile, 0), QString());

        // The missing row has emptied the labels, so the design is loaded again to give clear()
        // something to remove.
        tile.loadInfo(id);
        tile.clear();
        QCOMPARE(tile.designId(), -1);
        QVERIFY(!tile.isLoaded());
        QVERIFY(tile.icon().isNull());
        QCOMPARE(label(&tile, 2), QString());
        // clear() drops the id, the picture and the caption but leaves the group as it was.
        QCOMPARE(tile.group(), QStringLiteral("窗"));
    }

    // The group only has to contain 格条: "铝格条组" counts as a grid bar design, while "推拉门" and an
    // empty group do not.
    void gridBarGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("gridBar");
        QTest::newRow("grid bars") << "格条" << true;
        QTest::newRow("within other text") << "铝格条组" << true;
        QTest::newRow("other group") << "推拉门" << false;
        QTest::newRow("no group") << "" << false;
    }
    void gridBarGroups()
    {
        QFETCH(QString, group);
        QFETCH(bool, gridBar);
        DesignBox tile;
        // A tile that has loaded nothing must answer false as well.
        QVERIFY(!tile.isGridBarDesign());
        tile.loadInfo(addDesign(QStringLiteral("格%1").arg(QTest::currentDataTag()), group, 1));
        QCOMPARE(tile.isGridBarDesign(), gridBar);
    }

    void signalsOfTheTile()
    {
        const int id = addDesign(QStringLiteral("信号"), QString(), 1);
        // Made with new because closing the tile deletes it; a tile on the stack would be
        // destroyed twice. The QPointer turns null when that happens.
        auto* tile = new DesignBox(id, nullptr);
        QPointer<DesignBox> alive(tile);
        tile->show();
        QSignalSpy focused(tile, &DesignBox::focusedOn);
        QSignalSpy selected(tile, &DesignBox::selectedThis);
        QSignalSpy clone(tile, &DesignBox::clone);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(focused.count(), 1);
        // The signal carries both the id and the name of the design, in that order.
        QCOMPARE(focused.at(0), (QVariantList { id, QStringLiteral("信号") }));
        QVERIFY(tile->isChecked());
        QTest::mouseDClick(tile, Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), id);
        tile->sendClone();
        QCOMPARE(clone.at(0).at(0).toInt(), id);
        // Closing a tile deletes it.
        tile->close();
        // Waits with the event loop running, since a widget deleted on close goes through a
        // deferred delete and may still exist when close() returns.
        QTRY_VERIFY(alive.isNull());
    }

    void pictureCacheFile()
    {
        // Both switches are globals, so the test sets the values it needs instead of relying on
        // what initTestCase loaded.
        g_icon_cache = true;
        g_icon_hidden = false;
        QVERIFY(QDir().mkpath(programDir() + QStringLiteral("/design/pic")));
        const int id = addDesign(QStringLiteral("缓存"), QString(), 1, png(Qt::blue));
        const QString path = DesignRow::picFilePath(id);
        // An earlier run may have left a file under the same id; without removing it, the check
        // below could pass although the constructor wrote nothing.
        QFile::remove(path);
        DesignBox tile(id, nullptr);
        QVERIFY(QFile::exists(path));
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE `design` SET `picture` = ? WHERE `id` = ?"));
        q.addBindValue(png(Qt::green));
        q.addBindValue(id);
        QVERIFY(q.exec());
        // A plain load keeps the cached file; a refresh writes it again from the database.
        tile.loadInfo(id);
        // The database already holds green here, so blue proves that the picture came from the
        // file written by the first load.
        QCOMPARE(QImage(path).pixelColor(0, 0), QColor(Qt::blue));
        QSignalSpy ready(&tile, &DesignBox::readyToRun);
        tile.refreshIco();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(QImage(path).pixelColor(0, 0), QColor(Qt::green));
        // Turns the cache off again so that the tiles of later tests do not write picture files.
        g_icon_cache = false;
    }

    // Each row lists the whole menu in order. Without the privilege 公式 and 刷新 stay enabled, so a
    // clerk may read a formula but not change the tag, the order or the clone.
    void contextMenu_data()
    {
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<bool>("formTile");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QStringList>("entries");
        const QStringList all { "标签(&T)", "公式(&S)", "克隆(&C)", "排序(&D)", "刷新(&E)" };
        const QStringList readOnly { "标签(&T) off", "公式(&S)", "克隆(&C) off", "排序(&D) off", "刷新(&E)" };
        QTest::newRow("catalogue tile, privileged") << true << false << true << false << all;
        QTest::newRow("catalogue tile, no privilege") << false << false << true << false << readOnly;
        QTest::newRow("form tile, no privilege") << false << true << true << false << readOnly;
        QTest::newRow("form tile, privileged") << true << true << true << false << all;
        // Even the super user gets only 刷新 on an empty tile, because the other four entries need a
        // design to work on.
        QTest::newRow("nothing loaded") << true << true << false << false
                                        << QStringList { "标签(&T) off", "公式(&S) off", "克隆(&C) off", "排序(&D) off",
                                               "刷新(&E)" };
        // hidePriority() takes away the whole menu, not just the 排序 entry; the empty list means
        // that no menu may appear.
        QTest::newRow("menu turned off") << true << false << true << true << QStringList();
    }
    void contextMenu()
    {
        QFETCH(bool, privileged);
        QFETCH(bool, formTile);
        QFETCH(bool, loaded);
        QFETCH(bool, hidden);
        QFETCH(QStringList, entries);
        if (!privileged)
            loginWithout();
        const int id = addDesign(QStringLiteral("菜单%1").arg(QTest::currentDataTag()), QString(), 1);
        // The two ways of building a tile are tested apart: a form tile starts empty and is loaded
        // later, a catalogue tile gets its id in the constructor.
        std::unique_ptr<DesignBox> tile(formTile ? new DesignBox : new DesignBox(id, nullptr));
        if (formTile && loaded)
            tile->loadInfo(id);
        if (hidden)
            tile->hidePriority();
        QCOMPARE(menuOf(tile.get(), !entries.isEmpty()), entries);
    }

    void priority_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("rowGone");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        // The refusal a word gets, naming the field; empty where none comes.
        QTest::addColumn<QString>("refusal");
        // Traced: "3.75" is accepted, the column holds 3.75, label 1 shows "3.75" and needRefresh
        // comes once.
        QTest::newRow("number") << "3.75" << true << false << 3.75 << "3.75"
                                << "";
        QTest::newRow("a word is refused, nothing stored") << "九" << true << false << 2.0 << "2"
                                                           << "“序号”不是数字:九";
        // The whole text must be a number; "3个" is refused rather than read as 3, and the old 2
        // stays.
        QTest::newRow("a number with a word") << "3个" << true << false << 2.0 << "2"
                                              << "“序号”不是数字:3个";
        QTest::newRow("empty changes nothing") << "" << true << false << 2.0 << "2"
                                               << "";
        QTest::newRow("cancelled") << "9" << false << false << 2.0 << "2"
                                   << "";
        // Nothing is stored, and the clerk is told why rather than left to find the old order shown.
        QTest::newRow("row deleted elsewhere") << "9" << true << true << -1.0 << "2"
                                               << "保存失败，该加工样式可能已被删除";
    }
    void priority()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(bool, rowGone);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        // Every row starts from priority 2, which is why "2" below stands for nothing changed.
        const int id = addDesign(QStringLiteral("排序%1").arg(QTest::currentDataTag()), QString(), 2);
        DesignBox tile(id, nullptr);
        if (rowGone)
            QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM `design` WHERE `id` = %1").arg(id)));
        QSignalSpy refresh(&tile, &DesignBox::needRefresh);
        QString title;
        QString before;
        DialogScript dialogs;
        // Title and old value are only noted here and compared after the dialog is gone.
        dialogs.then<QInputDialog>([&](QInputDialog* dlg) {
            title = dlg->windowTitle() + QLatin1Char('|') + dlg->labelText();
            before = dlg->textValue();
            dlg->setTextValue(typed);
            // The new text is set before rejecting too, so the cancelled row shows that a typed 9
            // is thrown away.
            accept ? dlg->accept() : dlg->reject();
        });
        // Queued second because the refusal appears only after the input dialog has been answered.
        if (!refusal.isEmpty())
            dialogs.press(QStringLiteral("确定"));
        tile.setPriority();
        QVERIFY(dialogs.finish());
        if (!refusal.isEmpty())
            QVERIFY2(dialogs.lastText().contains(refusal), qPrintable(dialogs.lastText()));
        QCOMPARE(title, QStringLiteral("修改排序|序号"));
        QCOMPARE(before, QStringLiteral("2"));
        QCOMPARE(label(&tile, 1), shown);
        // The tile asks for a refresh only when the shown order changed. With the row deleted,
        // label 1 still reads "2" and no signal may come.
        QCOMPARE(refresh.count(), shown == QStringLiteral("2") ? 0 : 1);
        // A deleted row has no column to read, so the -1 in that data row is never compared.
        if (!rowGone)
            QCOMPARE(column(QStringLiteral("priority"), id).toDouble(), stored);
    }

    void tagText()
    {
        const int id = addDesign(QStringLiteral("标签"), QString(), 1);
        DesignBox tile(id, nullptr);
        tile.editText();
        TextEdit* window = tile.textEditor();
        QVERIFY(window && window->isVisible());
        QVERIFY(window->toHtml().contains(QStringLiteral("新")));
        window->setHtml(QStringLiteral("<i>促销</i>"));
        // Emits the window's save signal directly, which tests the tile's side of the save without
        // the button.
        emit window->sSave();
        const QString tag = column(QStringLiteral("tag"), id).toString();
        QVERIFY(tag.contains(QStringLiteral("促销")));
        // toHtml() gives a full HTML document, not the short text set above, so the label is
        // compared with the stored column.
        QCOMPARE(label(&tile, 0), tag);
        // Opening again shows the stored tag, not what was typed last.
        window->setHtml(QStringLiteral("草稿"));
        tile.editText();
        QVERIFY(window->toHtml().contains(QStringLiteral("促销")));
    }

    // A tag that could not be stored is neither shown nor lost: the window stays open with it.
    void tagOfADeletedDesign()
    {
        const int id = addDesign(QStringLiteral("删标签"), QString(), 1);
        DesignBox tile(id, nullptr);
        const QString shown = label(&tile, 0);
        tile.editText();
        TextEdit* window = tile.textEditor();
        QVERIFY(window && window->isVisible());
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("DELETE FROM `design` WHERE `id` = %1").arg(id)));
        window->setHtml(QStringLiteral("<i>促销</i>"));
        // Must be queued before the click, because the click returns only after the message box
        // has been answered.
        DialogAnswer::press(QStringLiteral("确定"));
        window->saveToOwnerButton()->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("标签保存失败")));
        QCOMPARE(label(&tile, 0), shown);
        QVERIFY(window->isVisible());
        QVERIFY(window->toHtml().contains(QStringLiteral("促销")));
    }

    // Typing in the tag window marks it unsaved in its title, without a warning about the title.
    void tagWindowMarksUnsavedText()
    {
        // Qt warns when a window is marked modified while its title lacks the "[*]" placeholder.
        // The rule has to be in force before the window is made.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("placeholder")));
        const int id = addDesign(QStringLiteral("标记"), QString(), 1);
        DesignBox tile(id, nullptr);
        tile.editText();
        TextEdit* window = tile.textEditor();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::keyClicks(window->editArea(), QStringLiteral("abc"));
        QVERIFY(window->isWindowModified());
        // windowTitle() returns the raw title with its placeholder; Qt replaces it only in the
        // title bar.
        QVERIFY(window->windowTitle().contains(QStringLiteral("[*]")));
    }

    // Every tool of the tag window shows its picture.
    void tagWindowIconsExist()
    {
        TextEdit window;
        int checked = 0;
        for (QToolBar* bar : window.findChildren<QToolBar*>())
            for (QAction* action : bar->actions()) {
                // Separators and actions that wrap a widget, such as a combo box, carry no picture
                // of their own.
                if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
                    continue;
                // Asks for a pixmap because an icon built from a missing file need not be null
                // itself.
                QVERIFY2(!action->icon().pixmap(16, 16).isNull(), qPrintable(action->text()));
                ++checked;
            }
        // Keeps the test from passing when the loops find few or no actions.
        QVERIFY(checked >= 15);
    }

    void formulaSave_data()
    {
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<bool>("rowGone");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // The refusal is the account's own privilege test, in the framework's message box.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("privileged") << true << false << ""
                                    << "输出(\"b\")"
                                    << "";
        QTest::newRow("no privilege") << false << false << "权限不够"
                                      << "输出(\"a\")"
                                      << "QMessageBox";
        // The expected script is empty because column() finds no row after the delete.
        QTest::newRow("row deleted elsewhere")
            << true << true << "保存出错,请将公式复制出来，保存的记事本中,\n并即时联系技术支持工程师"
            << ""
            << "XInfoDlg";
    }
    void formulaSave()
    {
        QFETCH(bool, privileged);
        QFETCH(bool, rowGone);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(QString, dialog);
        if (!privileged)
            loginWithout();
        const int id = addDesign(QStringLiteral("公式%1").arg(QTest::currentDataTag()), QString(), 1);
        DesignBox tile(id, nullptr);
        tile.editScript();
        FormulaEditor* dock = tile.formulaEditor();
        QVERIFY(dock && dock->isVisible());
        QCOMPARE(dock->windowTitle(), QStringLiteral("公式%1--公式编辑[*]").arg(QTest::currentDataTag()));
        QCOMPARE(dock->script(), QStringLiteral("输出(\"a\")"));
        // Without the privilege the button is disabled, yet saveScript is emitted below all the
        // same, so the test also covers the privilege check made during the save.
        QCOMPARE(dock->findChild<QToolButton*>(QStringLiteral("tbSave"))->isEnabled(), privileged);
        dock->setScript(QStringLiteral("输出(\"b\")"));
        // Deleted only after the editor has loaded the formula, as when another workstation
        // removes the design while it is being edited.
        if (rowGone)
            QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM `design` WHERE `id` = %1").arg(id)));
        DialogScript dialogs;
        if (!message.isEmpty())
            dialogs.pressDefault();
        emit dock->saveScript();
        QVERIFY(dialogs.finish());
        if (!message.isEmpty()) {
            QVERIFY2(dialogs.lastText().contains(message), qPrintable(dialogs.lastText()));
            // The list must hold exactly one class, so a second dialog after the refusal would
            // fail the test.
            QCOMPARE(dialogs.seenClasses(), QStringList { dialog });
            QCOMPARE(dialogs.lastTitle(), QStringLiteral("提示"));
        }
        QCOMPARE(column(QStringLiteral("script"), id).toString(), stored);
        // Refused, the dock stays open; otherwise it is hidden, and keeps the texts for the next opening.
        QCOMPARE(dock->isVisible(), !privileged);
        // Opening again after a refusal brings back the stored "a" in place of the typed "b". With
        // the row deleted the dock still gives "b", which can then come only from the dock itself.
        tile.editScript();
        QCOMPARE(dock->script(), privileged ? QStringLiteral("输出(\"b\")") : QStringLiteral("输出(\"a\")"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDesignBox)
#include "tst_designbox.moc"
