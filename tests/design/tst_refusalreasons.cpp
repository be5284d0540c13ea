// What the design catalogue says when a save or a deletion is refused through no fault of the clerk's: a restore
// running, the row held by another workstation, the row deleted by another, the server lost.

#include "designbox.h"
#include "designexport.h"
#include "designgroupmanage.h"
#include "designgroupview.h"
#include "designmodel.h"
#include "designtest.h"
#include "designview.h"
#include "globalparam.h"
#include "quickdescui.h"
#include "refusalroads.h"
#include "testsupport.h"
#include "textedit.h"
#include "usermodel.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace DesignTest;
using namespace RefusalRoads;

namespace {

int makeDesign()
{
    clear("design");
    clear("design_group");
    return addDesign(QStringLiteral("推拉窗"), QStringLiteral("窗"), 1);
}

DesignBox* tileOf(DesignView& view, int id)
{
    for (DesignBox* tile : view.tiles())
        if (tile->designId() == id)
            return tile;
    return nullptr;
}

// The tile's tag typed into its editor and saved there, the refusal made just before.
QString saveTag(int id, const std::function<void()>& strike)
{
    DesignView view;
    DesignBox* tile = tileOf(view, id);
    if (!tile)
        return QStringLiteral("<no tile>");
    tile->editText();
    tile->textEditor()->editArea()->setPlainText(QStringLiteral("新标签"));
    strike();
    return shownBy([&] { tile->textEditor()->saveToOwnerButton()->click(); });
}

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

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["款式: 删除"] = { makeDesign, "design", [](int id, const std::function<void()>& strike) {
                           DesignView view;
                           view.selectDesign(id);
                           strike();
                           return shownBy([&] { view.del(); }, { "是(Y)" });
                       } };
    r["款式: 标签"] = { makeDesign, "design", saveTag };
    // A copy of a design deleted meanwhile copies nothing stored: a new empty design.
    r["款式: 复制"] = { makeDesign, "design",
        [](int id, const std::function<void()>& strike) {
            DesignView view;
            strike();
            return shownBy([&] { view.clone(id); });
        },
        { Restore, Lost } };
    r["款式: 导入"] = { makeDesign, "design",
        [](int id, const std::function<void()>& strike) {
            QTemporaryDir dir;
            const QString path = dir.filePath("design.sql");
            QString error;
            QString text = DesignModel::toSqlInsert({ id });
            text.replace(QStringLiteral("推拉窗"), QStringLiteral("平开窗"));
            if (!DesignExport::writeFile(path, text, &error))
                return QStringLiteral("<no file: %1>").arg(error);
            DesignView view;
            strike();
            return shownBy([&] { view.importFrom(path); });
        },
        { Restore, Lost } };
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
    // The tree is stored whole: a group another station deleted is written again, no gone case.
    const QList<Refusal> tree { Restore, Held, Lost };
    r["款式分组: 改名 保存"]
        = { makeGroups, "design_group", changeGroups([](DesignGroupManage&, DesignGroupView* view) {
               return typeIntoCell(view, view->currentIndex(), QStringLiteral("大门"));
           }),
              tree };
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

protected:
    void prepare() override
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        reloadGlobalParameters();
    }

private slots:

    // A tag saved after an earlier save of this station gave up over a lock another workstation held, the design
    // since deleted by another: the tag's refusal is the design gone, not the lock the earlier save met.
    void goneAfterAHeldRefusalSaysGone()
    {
        const int id = makeDesign();
        Striker striker;
        DesignView view;
        DesignBox* tile = tileOf(view, id);
        QVERIFY(tile);
        QVERIFY(striker.strike(Held, "design", id));
        // A save on the transaction road, as the catalogue's order and groups are saved.
        QVERIFY(!RetryingTransaction::run([id] {
            return RecordSql::exec(QStringLiteral("UPDATE `design` SET `priority` = 2 WHERE `id` = ?"), { id });
        }));
        QVERIFY(RetryingTransaction::lastRefusedBusy());
        striker.end();
        tile->editText();
        tile->textEditor()->editArea()->setPlainText(QStringLiteral("新标签"));
        QVERIFY(striker.strike(Gone, "design", id));
        const QString gone = shownBy([&] { tile->textEditor()->saveToOwnerButton()->click(); });
        QVERIFY2(wrongReason(Gone, gone).isEmpty(), qPrintable(gone));
    }
};

QTEST_MAIN(TestRefusalReasons)
#include "tst_refusalreasons.moc"
