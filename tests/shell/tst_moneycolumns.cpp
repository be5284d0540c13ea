/*
 * Opens the lists that show money and checks two things: that their cells are drawn by one of two
 * expected delegates, and that stored amounts appear with exactly two decimals. Both tests work
 * from moneyLists(): a data row carries an index into it, and the test calls the function again to
 * fetch that entry and open its window. For amounts, a row is written to the database first, then
 * the list's own model is reloaded and the displayed text compared. Database, user and precision
 * are set once, before the first window opens.
 */
#include "extcostdlg.h"
#include "fitdelegate.h"
#include "globalparam.h"
#include "lineitemdelegate.h"
#include "inventoryview.h"
#include "makelogview.h"
#include "orderform.h"
#include "orderitemview.h"
#include "orderview.h"
#include "payview.h"
#include "rowtest.h"
#include "saleform.h"
#include "saleitemview.h"
#include "saleview.h"
#include "stepdefineview.h"
#include "stepitemview.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace RowTest;

namespace {

// A window holding a list, and that list.
struct Shown {
    // Owns the window; view points into it and is valid only while this object lives.
    std::unique_ptr<QWidget> window;
    QAbstractItemView* view = nullptr;
};

// For a list that is its own window: both members refer to one object, so W must derive from
// QAbstractItemView.
template <typename W> Shown own(W* widget)
{
    Shown s;
    s.window.reset(widget);
    s.view = widget;
    return s;
}

template <typename W> Shown inside(W* window, const char* viewName)
{
    Shown s;
    s.window.reset(window);
    // The template keyword is required because the type of window depends on W. With no child of
    // that object name the result is null, which both tests check.
    s.view = window->template findChild<QAbstractItemView*>(QLatin1String(viewName));
    return s;
}

// A list of rows that hold money, the table it lists and its money fields.
struct MoneyList {
    QString name;
    QString table;
    QStringList fields;
    // Builds the window only when called, so going through the entries opens nothing.
    std::function<Shown()> open;
    // a column the table requires, and its value
    QString required = QString();
    QVariant requiredValue = QVariant();
};

// Entries are addressed by position and the list is rebuilt at each call, so its order must be the
// same every time.
QList<MoneyList> moneyLists()
{
    const QStringList lineMoney = { "price", "money", "cost" };
    const QStringList orderMoney = { "money_sum", "money_get", "money_cut" };
    return {
        { "产品列表", "order_item", lineMoney, [] { return own(new OrderItemView); } },
        { "订单窗口的产品列表", "order_item", lineMoney, [] { return inside(new OrderForm, "orderItemView"); } },
        { "订单列表", "order", orderMoney, [] { return own(new OrderView); } },
        { "库存列表", "inventory", { "price_in", "price_out", "money" }, [] { return own(new InventoryView); } },
        { "其它费用的产品列表", "order_item", { "price", "money" },
            [] { return inside(new ExtCostDlg, "viewOrderItem"); } },
        { "附加费用列表", "ext_cost", { "price", "money" }, [] { return inside(new ExtCostDlg, "viewExt"); } },
        { "加工环节", "step_item", { "price", "money" }, [] { return own(new StepItemView); } },
        { "计件记录", "make_log", { "price", "money" }, [] { return own(new MakeLogView); } },
        { "环节定义", "step_define", { "price" }, [] { return own(new StepDefineView); } },
        { "销售单", "sale", orderMoney, [] { return own(new SaleView); }, "customer", QStringLiteral("张三") },
        { "销售明细", "sale_item", { "price", "money" }, [] { return own(new SaleItemView); } },
        { "销售单的明细", "sale_item", { "price", "money" }, [] { return inside(new SaleForm, "view"); } },
        { "付款记录", "pay", { "money_sum", "money_cut", "money_get", "pay_money", "money_left" },
            [] { return own(new PayView); } },
    };
}

}

// Every money column of every list shows money at the money precision with its fixed decimals,
// large and small amounts alike, never in exponent form.
class TestMoneyColumns : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, so a failure here is reported at the row that just ran.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        // The expected texts have two decimals, so the precision is fixed here, and stored before
        // the reload below.
        TestSupport::storeParameter("money_precision", 2);
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // Every list's rows are one line high: its cells are drawn as lines (LineCell), never wrapped and laid out as
    // paragraphs, the most of a page's painting.
    void cellsDrawnAsLines_data()
    {
        QTest::addColumn<int>("list");
        const QList<MoneyList> lists = moneyLists();
        for (int l = 0; l < lists.size(); ++l)
            QTest::newRow(qPrintable(lists.at(l).name)) << l;
    }
    void cellsDrawnAsLines()
    {
        QFETCH(int, list);
        const Shown shown = moneyLists().at(list).open();
        auto* table = qobject_cast<QTableView*>(shown.view);
        QVERIFY(table);
        QVERIFY(!table->wordWrap());
        // At least one pass is made even without a model or columns, so the view's default
        // delegate is still checked.
        for (int column = 0; column < qMax(1, table->model() ? table->model()->columnCount() : 0); ++column) {
            QAbstractItemDelegate* delegate = table->itemDelegateForColumn(column);
            if (!delegate)
                delegate = table->itemDelegate();
            // qobject_cast also accepts subclasses of either delegate.
            QVERIFY2(qobject_cast<FitDelegate*>(delegate) || qobject_cast<LineItemDelegate*>(delegate),
                qPrintable(QStringLiteral("column %1: %2").arg(column).arg(delegate->metaObject()->className())));
        }
    }

    void moneyShownAsMoney_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        // With six significant digits, the default of QString::number, 1234567.49 would read
        // 1.23457e+06. 0.125 is exact in binary and so a true tie, which rounding half to even
        // would show as 0.12.
        const struct {
            double amount;
            const char* shown;
        } amounts[] = { { 1234567.49, "1234567.49" }, { 148148146.8, "148148146.80" }, { 0.1, "0.10" },
            { -1234567.49, "-1234567.49" },
            // Ties go up: 2.675 is stored a hair below its tie and shows as the money it is.
            { 2.675, "2.68" }, { 0.125, "0.13" } };
        const QList<MoneyList> lists = moneyLists();
        for (int l = 0; l < lists.size(); ++l)
            for (const auto& a : amounts)
                QTest::newRow(qPrintable(lists.at(l).name + QLatin1Char(' ') + QLatin1String(a.shown)))
                    << l << a.amount << QString::fromLatin1(a.shown);
    }
    void moneyShownAsMoney()
    {
        QFETCH(int, list);
        QFETCH(double, amount);
        QFETCH(QString, shown);
        const MoneyList l = moneyLists().at(list);
        // The backticks matter: one of the tables is named order, a reserved word in SQL.
        QVERIFY(exec(QStringLiteral("DELETE FROM `%1`").arg(l.table)));
        QStringList columns = l.fields;
        QStringList marks;
        QVariantList values;
        // Every money field gets the same amount, so one expected text serves them all.
        for (int i = 0; i < l.fields.size(); ++i) {
            marks << QStringLiteral("?");
            values << amount;
        }
        if (!l.required.isEmpty()) {
            columns << l.required;
            marks << QStringLiteral("?");
            values << l.requiredValue;
        }
        // The separator closes and reopens the backticks between names: make_log gives INSERT INTO
        // `make_log` (`price`, `money`) VALUES (?, ?).
        const int id = insert(QStringLiteral("INSERT INTO `%1` (`%2`) VALUES (%3)")
                                  .arg(l.table, columns.join(QLatin1String("`, `")), marks.join(QLatin1String(", "))),
            values);
        QVERIFY(id > 0);

        Shown s = l.open();
        QVERIFY(s.view);
        // The view must hold the table model directly; behind a proxy this cast would give null.
        auto* model = qobject_cast<QSqlTableModel*>(s.view->model());
        QVERIFY(model);
        // the whole table, whatever its owner would choose to show
        model->setFilter(QString());
        // Needed because setFilter() alone does not load a model that has not been selected yet.
        QVERIFY(model->select());
        // The row is found by the id of the insert, not by position; -1 means it was not listed.
        int row = -1;
        for (int r = 0; r < model->rowCount() && row < 0; ++r)
            if (model->index(r, model->record().indexOf("id")).data().toInt() == id)
                row = r;
        QVERIFY(row >= 0);
        for (const QString& field : l.fields) {
            const int column = model->record().indexOf(field);
            QVERIFY2(column >= 0, qPrintable(field));
            QCOMPARE(TestSupport::shownText(s.view, model->index(row, column)), shown);
        }
    }
};

// Supplies main() with the application object that widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMoneyColumns)
#include "tst_moneycolumns.moc"
