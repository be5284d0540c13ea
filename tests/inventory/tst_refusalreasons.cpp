// What the stock windows say when a save or a deletion is refused through no fault of the clerk's: a restore
// running, the row held by another workstation, the row deleted by another, the server lost.

#include "inventoryleftdlg.h"
#include "inventorytest.h"
#include "refusalroads.h"
#include "stockdocuments.h"
#include "stockinform.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockinpanel.h"
#include "stockoutform.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "stockoutpanel.h"
#include "usermodel.h"

#include <QPushButton>
#include <QSqlTableModel>
#include <QToolButton>
#include <QtTest>

using namespace InventoryTest;
using namespace RefusalRoads;

namespace {

// A leftover piece of today.
int makePiece()
{
    clearStock();
    const Item item;
    return run(
        QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, "
                       "`length`, `length_left`, `left_date`, `trash`) VALUES (?, ?, ?, ?, ?, ?, 2.5, CURDATE(), ?)"),
        { addItem(item), item.name, item.spec, item.color, item.unit, item.length, item.trash })
        .lastInsertId()
        .toInt();
}

// A stored stock-in of one line.
int makeStockIn()
{
    clearStock();
    const int item = addItem(Item());
    StockInModel document(-1);
    document.in_date = QDate::currentDate();
    auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = item;
    line->name = QStringLiteral("框料");
    line->quantity = 2;
    line->price = 10;
    line->money = 20;
    QList<StockInItemModel*> lines { line };
    QList<StockInItemModel*> removed;
    QString error;
    const bool saved = StockDocuments::saveStockIn(document, lines, removed, true, &error);
    qDeleteAll(lines);
    return saved ? document.id : -1;
}

StockOutItemModel* outLine(int item, double quantity);

// A stored stock-out of one line.
int makeStockOut()
{
    clearStock();
    const int item = addItem(Item());
    StockOutModel document(-1);
    document.out_date = QDate::currentDate();
    QList<StockOutItemModel*> lines { outLine(item, 2) };
    QList<StockOutItemModel*> removed;
    QString error;
    const bool saved = StockDocuments::saveStockOut(document, lines, removed, true, &error);
    qDeleteAll(lines);
    return saved ? document.id : -1;
}

// The panel's own button of that name (its editors have buttons of the same names).
QToolButton* panelButton(QWidget& panel, const QString& name)
{
    for (QToolButton* button : panel.findChildren<QToolButton*>(name))
        if (button->window() == panel.window())
            return button;
    return nullptr;
}

// The day's list of documents, its one document current, struck, then 修改: what the list says, or, when the
// editor opens, what it says to a changed note's 保存.
template <class Panel, class Editor> QString editFromList(const std::function<void()>& strike)
{
    QWidget owner;
    Panel panel(&owner);
    if (!TestSupport::waitForList(panel.documents()->QTableView::model())
        || panel.documents()->QTableView::model()->rowCount() != 1)
        return QStringLiteral("<no document listed>");
    panel.documents()->selectRow(0);
    const auto* list = qobject_cast<const QSqlTableModel*>(panel.documents()->QTableView::model());
    const QString code = list ? list->index(0, list->fieldIndex(QStringLiteral("code"))).data().toString() : QString();
    strike();
    DialogScript dialogs;
    QString said;
    dialogs.then([&](QWidget* shown) {
        auto* editor = qobject_cast<Editor*>(shown);
        if (!editor) {
            if (!TestSupport::clickButton(shown, QStringLiteral("确定")))
                shown->close();
            return;
        }
        // An editor opened on what it could not read shows an empty document for the clerk to fill in.
        if (editor->leCode->text() != code) {
            said = QStringLiteral("<editor opened without the document %1: %2>").arg(code, editor->leCode->text());
            editor->done(QDialog::Rejected);
            return;
        }
        commitText(editor->leNote, QStringLiteral("改过"));
        dialogs.pressDefault();
        editor->pbSave->click();
        said = dialogs.lastText();
        editor->done(QDialog::Rejected);
    });
    panelButton(panel, QStringLiteral("tbEdit"))->click();
    if (!dialogs.finish())
        return QStringLiteral("<no message: %1>").arg(dialogs.seenClasses().join(QLatin1String(", ")));
    return said.isEmpty() ? dialogs.lastText() : said;
}

// The day's list of documents, its one document current, struck, then 删除 answered yes.
template <class Panel> QString removeFromList(const std::function<void()>& strike)
{
    QWidget owner;
    Panel panel(&owner);
    if (!TestSupport::waitForList(panel.documents()->QTableView::model())
        || panel.documents()->QTableView::model()->rowCount() != 1)
        return QStringLiteral("<no document listed>");
    panel.documents()->selectRow(0);
    strike();
    return shownBy([&] { panelButton(panel, QStringLiteral("tbDel"))->click(); }, { "是(Y)" });
}

StockOutItemModel* outLine(int item, double quantity)
{
    auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = item;
    line->name = QStringLiteral("框料");
    line->quantity = quantity;
    line->price = 12;
    line->money = 12 * quantity;
    line->out_item_id = -1;
    return line;
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["余料: 删除"] = { makePiece, "inventory_left", [](int, const std::function<void()>& strike) {
                           InventoryLeftDlg dlg;
                           if (!TestSupport::waitForList(dlg.view->model()) || dlg.view->model()->rowCount() != 1)
                               return QStringLiteral("<no piece shown>");
                           dlg.view->selectRow(0);
                           strike();
                           return shownBy([&] { dlg.pbDel->click(); }, { "是(Y)" });
                       } };
    r["入库单: 编辑 保存"] = { makeStockIn, "stock_in", [](int id, const std::function<void()>& strike) {
                                  StockInForm editor;
                                  editor.editStockIn(id);
                                  editor.leNote->setText(QStringLiteral("改过"));
                                  strike();
                                  return shownBy([&] { editor.pbSave->click(); });
                              } };
    // Opened from the day's list after another workstation struck: a document deleted meanwhile is said gone.
    r["入库记录: 修改入库单"] = { makeStockIn, "stock_in",
        [](int, const std::function<void()>& strike) { return editFromList<StockInPanel, StockInForm>(strike); } };
    r["出库记录: 修改出库单"] = { makeStockOut, "stock_out",
        [](int, const std::function<void()>& strike) { return editFromList<StockOutPanel, StockOutForm>(strike); } };
    r["入库记录: 删除入库单"] = { makeStockIn, "stock_in",
        [](int, const std::function<void()>& strike) { return removeFromList<StockInPanel>(strike); } };
    r["出库记录: 删除出库单"] = { makeStockOut, "stock_out",
        [](int, const std::function<void()>& strike) { return removeFromList<StockOutPanel>(strike); } };
    // A new document's save waits for the item it takes from: held, it gives up over that lock.
    r["出库单: 新建 保存"] = { [] {
                                  clearStock();
                                  return addItem(Item());
                              },
        "inventory",
        [](int item, const std::function<void()>& strike) {
            StockOutForm editor;
            editor.newStockOut();
            editor.addStockOutItem(outLine(item, 1));
            strike();
            return shownBy([&] { editor.pbSave->click(); });
        },
        { Restore, Held, Lost } };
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
    void prepare() override { setParameters(); }

private slots:
    // A stock-out whose first try gave up on the item another workstation held, and whose next try lost the server
    // while it waited for the item again: the clerk reads that the server cannot be reached, not what the first try
    // met.
    void lockGivenUpThenServerLost()
    {
        clearStock();
        const int item = addItem(Item());
        HeldThenKilled other(item);
        QVERIFY(other.holding());
        QString shown;
        {
            StockOutForm editor;
            editor.newStockOut();
            editor.addStockOutItem(outLine(item, 1));
            shown = shownBy([&] { editor.pbSave->click(); });
        }
        QVERIFY(other.finish());
        QVERIFY(other.killed());
        QVERIFY2(wrongReason(Lost, shown).isEmpty(), qPrintable(shown));
        QCOMPARE(count("stock_out"), 0);
        QCOMPARE(quantity(item), 100.0);
    }
};

QTEST_MAIN(TestRefusalReasons)
#include "tst_refusalreasons.moc"
