// What the design catalogue says when a save or a deletion is refused through no fault of the clerk's: a restore
// running, the row held by another workstation, the row deleted by another, the server lost.

#include "designbox.h"
#include "designexport.h"
#include "designmodel.h"
#include "designtest.h"
#include "designview.h"
#include "globalparam.h"
#include "refusalroads.h"
#include "testsupport.h"
#include "textedit.h"
#include "usermodel.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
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
