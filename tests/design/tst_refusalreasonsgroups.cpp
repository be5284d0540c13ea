// What the design groups' tree and the quick descriptions say when a save or a deletion is refused through no fault
// of the clerk's: a restore running, the row held by another workstation, the row deleted by another, the server lost.

#include "designdlg.h"
#include "designgroupmanage.h"
#include "designgroupview.h"
#include "designtest.h"
#include "quickdescui.h"
#include "refusalroads.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace DesignTest;
using namespace RefusalRoads;

namespace {

// One quick description, current in its list.
int makeDescription()
{
    clear("quick_desc");
    QSqlQuery q;
    return q.exec("INSERT INTO `quick_desc` (`desc`) VALUES ('双层玻璃')") ? q.lastInsertId().toInt() : -1;
}

QTreeView* onlyDescription(QuickDescUi& list)
{
    auto* view = list.findChild<QTreeView*>("view");
    if (!view || view->model()->rowCount() != 1)
        return nullptr;
    view->setCurrentIndex(view->model()->index(0, 1));
    return view;
}

// A tree of two groups, 门 and 窗: the id of 门's row.
int makeGroups()
{
    clear("design_group");
    QSqlQuery q;
    q.exec("INSERT INTO `design_group` (`row_num`, `column_num`, `parent_row`, `name`, `level`) VALUES "
           "(1, 1, 0, '   ', 0), (2, 1, 1, '门', 1), (3, 1, 1, '窗', 1)");
    return q.exec("SELECT `id` FROM `design_group` WHERE `name` = '门'") && q.next() ? q.value(0).toInt() : -1;
}

// The group tree made editable, its first group current, changed by change, then 保存.
std::function<QString(int, const std::function<void()>&)> changeGroups(
    const std::function<bool(DesignGroupManage&, DesignGroupView*)>& change)
{
    return [change](int, const std::function<void()>& strike) {
        DesignGroupManage manage;
        manage.show();
        auto* tree = manage.findChild<DesignGroupView*>("groupView");
        manage.findChild<QCheckBox*>("cbEdit")->click();
        if (!tree || tree->model()->rowCount() != 2)
            return QStringLiteral("<no groups shown>");
        tree->setCurrentIndex(tree->model()->index(0, 0));
        if (!change(manage, tree))
            return QStringLiteral("<groups not changed>");
        strike();
        return shownBy([&] { manage.findChild<QToolButton*>("tbSave")->click(); });
    };
}

// The catalogue window with its group tree renamed in place and left unsaved, closed by the clerk: the tree is
// saved then, and a refusal is told.
QString renameThenClose(int, const std::function<void()>& strike)
{
    DesignDlg window;
    window.show();
    auto* manage = window.findChild<DesignGroupManage*>();
    auto* tree = manage ? manage->findChild<DesignGroupView*>("groupView") : nullptr;
    if (!tree || tree->model()->rowCount() != 2)
        return QStringLiteral("<no groups shown>");
    manage->findChild<QCheckBox*>("cbEdit")->click();
    tree->setCurrentIndex(tree->model()->index(0, 0));
    if (!typeIntoCell(tree, tree->currentIndex(), QStringLiteral("大门")))
        return QStringLiteral("<groups not changed>");
    strike();
    return shownBy([&] { window.close(); });
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    // A description renamed in the box the list asks it in.
    r["款式描述: 修改"] = { makeDescription, "quick_desc", [](int, const std::function<void()>& strike) {
                               QuickDescUi list;
                               if (!onlyDescription(list))
                                   return QStringLiteral("<no description shown>");
                               return shownAfterAnswer([&] { list.findChild<QToolButton*>("tbEdit")->click(); },
                                   [&](QWidget* box) {
                                       auto* line = box->findChild<QLineEdit*>();
                                       if (!line) {
                                           box->close();
                                           return;
                                       }
                                       commitText(line, QStringLiteral("三层玻璃"));
                                       strike();
                                       QTest::keyClick(line, Qt::Key_Return);
                                   });
                           } };
    r["款式描述: 删除"] = { makeDescription, "quick_desc", [](int, const std::function<void()>& strike) {
                               QuickDescUi list;
                               if (!onlyDescription(list))
                                   return QStringLiteral("<no description shown>");
                               strike();
                               return shownBy([&] { list.findChild<QToolButton*>("tbDel")->click(); });
                           } };
    // The tree is stored whole: a group another station deleted is written again, no gone case; and every change is
    // stored by the same save, which meets a held group as the rename does.
    const QList<Refusal> tree { Restore, Lost };
    r["款式分组: 改名 保存"]
        = { makeGroups, "design_group", changeGroups([](DesignGroupManage&, DesignGroupView* view) {
               return typeIntoCell(view, view->currentIndex(), QStringLiteral("大门"));
           }),
              { Restore, Held, Lost } };
    r["款式分组: 添加 保存"]
        = { makeGroups, "design_group", changeGroups([](DesignGroupManage& manage, DesignGroupView*) {
               manage.findChild<QToolButton*>("tbAddRow")->click();
               return true;
           }),
              tree };
    r["款式分组: 删除 保存"]
        = { makeGroups, "design_group", changeGroups([](DesignGroupManage& manage, DesignGroupView*) {
               manage.findChild<QToolButton*>("tbDelRow")->click();
               return true;
           }),
              tree };
    r["款式分组: 改名 关闭窗口"] = { makeGroups, "design_group", renameThenClose, { Restore, Held, Lost } };
    return r;
}

} // namespace

class TestRefusalReasons : public Program {
    Q_OBJECT

public:
    TestRefusalReasons()
        : Program(roads)
    {
    }

private slots:
    // A group held by another workstation's open transaction: the save is told within the patience of the one
    // transaction road, as every held row is, and the panel going away does not wait for it again.
    void heldGroupToldWithinThePatience()
    {
        const int id = makeGroups();
        QVERIFY(id >= 0);
        LockHolder holder;
        QString shown;
        RetryingTransaction::Counts before {};
        RetryingTransaction::Counts told {};
        {
            DesignGroupManage manage;
            manage.show();
            auto* tree = manage.findChild<DesignGroupView*>("groupView");
            manage.findChild<QCheckBox*>("cbEdit")->click();
            QVERIFY(tree && tree->model()->rowCount() == 2);
            tree->setCurrentIndex(tree->model()->index(0, 0));
            QVERIFY(typeIntoCell(tree, tree->currentIndex(), QStringLiteral("大门")));
            QVERIFY(holder.hold(
                QStringLiteral("SELECT * FROM `design_group` WHERE `id` = %1 FOR UPDATE").arg(id), -1, false));
            before = RetryingTransaction::counts();
            shown = shownBy([&] { manage.findChild<QToolButton*>("tbSave")->click(); });
            told = RetryingTransaction::counts();
        }
        const RetryingTransaction::Counts gone = RetryingTransaction::counts();
        holder.finish();
        QVERIFY2(wrongReason(Held, shown).isEmpty(), qPrintable(shown));
        // One run of the road, bounded by its patience, before the message; none again as the panel goes.
        QCOMPARE(told.runs, before.runs + 1);
        QCOMPARE(gone.runs, told.runs);
        QCOMPARE(gone.lockTimeouts, told.lockTimeouts);
    }
};

QTEST_MAIN(TestRefusalReasons)
#include "tst_refusalreasonsgroups.moc"
