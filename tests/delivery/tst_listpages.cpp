#include "deliverytest.h"
#include "deliveryview.h"
#include "excelhelper.h"
#include "listpages.h"
#include "orderitemmodel.h"
#include "orderitemview.h"
#include "ordermodel.h"
#include "orderview.h"
#include "payview.h"
#include "stadelivery.h"
#include "stamake.h"
#include "stamakesearchpanel.h"
#include "stapay.h"
#include "statementlog.h"
#include "stepitemview.h"
#include "usermodel.h"
#include "xsqltabelmodel.h"
#include "xtableview.h"

#include <QIdentityProxyModel>
#include <QListView>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace DeliveryTest;

// The lists that read their pages on a thread of their own, against a second session that holds their table
// or ends their reader's session while it waits: a page that does not come whole is a failed page (the list
// keeps its columns, and nothing that walks its rows walks for ever), a jump through a long list never reads
// on the window's thread, and a list whose page waits on a held table goes at once.
class TestListPages : public QObject {
    Q_OBJECT

    // Another workstation's session: it holds tables, and ends sessions as an administrator would.
    struct Other {
        QSqlDatabase db;
        Other()
        {
            db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("other"));
            db.open();
        }
        ~Other()
        {
            {
                QSqlQuery(db).exec("UNLOCK TABLES");
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
        bool run(const QString& sql, const QVariantList& values = {})
        {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (q.exec())
                return true;
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
        // The session of the program's that waits on a table this one holds: a list's reader.
        qlonglong waitingReader()
        {
            qlonglong id = -1;
            const bool found = QTest::qWaitFor(
                [&] {
                    QSqlQuery q(db);
                    q.exec("SELECT `ID` FROM information_schema.PROCESSLIST WHERE `DB` = DATABASE() AND `ID` <> "
                           "CONNECTION_ID() AND `COMMAND` = 'Query' AND `INFO` LIKE 'SELECT%' AND `STATE` LIKE "
                           "'%lock%'");
                    if (q.next())
                        id = q.value(0).toLongLong();
                    return id > 0;
                },
                60000);
            return found ? id : -1;
        }
    };

    static QList<int> manyOrders(int count)
    {
        exec(QString("INSERT INTO `order` (`code`, `customer`, `order_date`) SELECT CONCAT('N', LPAD(`seq`, 5, "
                     "'0')), '张三', '2024-03-01' FROM `seq_1_to_%1`")
                 .arg(count));
        insert("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('L1', '李四', '2024-03-05')");
        QList<int> ids;
        QSqlQuery q("SELECT `id` FROM `order` WHERE `customer` = '张三' ORDER BY `order_date`, `id`");
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    static int manyLines(int count)
    {
        const int id = insert("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('L', '张三', "
                              "'2024-03-05')");
        exec(QString("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `price`, `money`) SELECT ?, "
                     "CONCAT('line ', `seq`), '', '1000x900(1)', 10, 10 FROM `seq_1_to_%1`")
                 .arg(count),
            { id });
        return id;
    }

    // What holds for a list after a page failed, whatever the road: its columns stay, a fetch either brings
    // rows or says there are none to bring, and the same search read again shows its rows.
    static void failedPageKeepsTheList(QSqlTableModel* model, const QString& table, int columns)
    {
        QCOMPARE(model->columnCount(), columns);
        QCOMPARE(model->record().count(), columns);
        {
            const XSqlTabelModel::FetchNow now(model);
            for (int i = 0; i < 20 && model->canFetchMore(); ++i) {
                const int before = model->rowCount();
                model->fetchMore();
                QVERIFY2(model->rowCount() > before || !model->canFetchMore(),
                    qPrintable(table + ": a fetch brought nothing and the list still says it has more"));
            }
        }
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clearTables(); }

    // The reader's session ends while its page waits on a table another session holds (a network drop, a
    // server restart, an administrator's KILL): the page is a failed page on every road of the lists.
    void readersSessionEndsMidPage_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("the lines dock's search") << "lines search";
        QTest::newRow("the order list's search") << "orders search";
        QTest::newRow("the order list's later page") << "orders later page";
    }
    void readersSessionEndsMidPage()
    {
        QFETCH(QString, road);
        const bool lines = road.startsWith("lines");
        const QString table = lines ? "order_item" : "order";
        int orderId = -1;
        if (lines)
            orderId = manyLines(300);
        else
            QCOMPARE(manyOrders(300).size(), 300);
        const QString search
            = lines ? QString("`order_id` = %1 AND `name` LIKE 'line %'").arg(orderId) : QString("`customer` = '张三'");

        OrderItemView lineView;
        OrderView orderView;
        QSqlTableModel* model = lines ? static_cast<QSqlTableModel*>(lineView.itemModel()) : orderView.orderModel();
        const auto reading = [&] { return lines ? lineView.isReadingRows() : orderView.orderModel()->isReadingRows(); };
        const auto searchNow = [&] {
            if (lines)
                lineView.doFilter(search);
            else
                orderView.doFilter(search);
        };
        const int columns = model->columnCount();
        QVERIFY(columns > 0);
        // A statement of the window's own gives up at once instead of waiting for the other session.
        const QVariant patience = scalar("SELECT @@SESSION.lock_wait_timeout");
        QVERIFY(exec("SET SESSION lock_wait_timeout = 1"));
        const auto restore
            = qScopeGuard([&] { exec(QString("SET SESSION lock_wait_timeout = %1").arg(patience.toLongLong())); });
        if (road == "orders later page") {
            searchNow();
            QVERIFY(QTest::qWaitFor([&] { return !reading(); }, 60000));
            QCOMPARE(model->rowCount(), 256);
        }

        Other other;
        QVERIFY(other.db.isOpen());
        QVERIFY(other.run(QString("LOCK TABLES `%1` WRITE").arg(table)));
        if (road == "orders later page")
            model->fetchMore();
        else
            searchNow();
        QVERIFY(reading());
        const qlonglong reader = other.waitingReader();
        QVERIFY(reader > 0);
        QVERIFY(other.run("KILL CONNECTION ?", { reader }));
        QVERIFY(other.run("UNLOCK TABLES"));
        QVERIFY(QTest::qWaitFor([&] { return !reading(); }, 60000));

        failedPageKeepsTheList(model, table, columns);
        if (QTest::currentTestFailed())
            return;
        // The next search of the same rows shows them: the list still knows how to read itself.
        searchNow();
        QVERIFY(QTest::qWaitFor([&] { return !reading(); }, 60000));
        QCOMPARE(model->rowCount(), 256);
        QTemporaryDir dir;
        int rows = 0;
        QVERIFY(ExcelHelper::exportView(
            lines ? static_cast<QTableView*>(&lineView) : &orderView, dir.filePath("list.xls"), true));
        QVERIFY(ExcelHelper::readRows(dir.filePath("list.xls"), true, [&](const QStringList&) {
            ++rows;
            return true;
        }));
        QCOMPARE(rows, 300);
    }

    // A page whose session ended as it was sent may be told as done without a result (no columns, no rows): it is
    // a failed page. Before, the list took it as read, lost its columns and its select statement, and said it had
    // more rows while a fetch brought none, so that a refresh, an export or a print preview walked it for ever.
    void aPageWithoutColumnsIsAFailedPage()
    {
        struct Lines : XSqlTabelModel {
            QString statement() const { return selectStatement(); }
        } model;
        manyLines(300);
        model.setTable("order_item");
        model.setReadInPages(true);
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 256);
        const int columns = model.columnCount();
        const QString statement = model.statement();
        QVERIFY(!statement.isEmpty());
        // A statement the server tells as done without a result set, as such a page comes back.
        XSqlTabelModel::FirstPage page = XSqlTabelModel::readPage(QSqlDatabase::database(), "DO 0");
        page.statement = XSqlTabelModel::pagedStatement(&model, statement);
        XSqlTabelModel::selectInPages(&model, statement, false, false, &page);
        failedPageKeepsTheList(&model, "order_item", columns);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(model.statement(), statement);
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 256);
    }

    // The payment and delivery lists' keyword search reads its rows and its totals on the list's own thread:
    // with the list's table held by another session, the search leaves the window answering, and the rows and
    // totals of the keyword come once the other session lets go.
    void keywordSearchWaitsElsewhere_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("payments") << "pay";
        QTest::newRow("deliveries") << "delivery";
    }
    void keywordSearchWaitsElsewhere()
    {
        QFETCH(QString, list);
        const int order = addOrder("A", 100);
        const QDate today = QDate::currentDate();
        for (int i = 0; i < 3; ++i) {
            const QString note = i == 0 ? "首付" : "尾款";
            if (list == "pay")
                insert("INSERT INTO `pay` (`order_id`, `order_code`, `money_sum`, `money_cut`, `pay_money`, "
                       "`money_left`, `pay_date`, `note`) VALUES (?, 'A', 100, 0, ?, 0, ?, ?)",
                    { order, 10 + i, today, note });
            else
                insert("INSERT INTO `delivery` (`order_id`, `order_code`, `customer`, `cost`, `delivery_date`, "
                       "`note`) VALUES (?, 'A', '张三', ?, ?, ?)",
                    { order, 10 + i, today, note });
        }
        StaPay payments;
        StaDelivery deliveries;
        RecordListPanel* panel = list == "pay" ? static_cast<RecordListPanel*>(&payments) : &deliveries;
        QLineEdit* keywords = list == "pay" ? payments.leKeywords : deliveries.leKeywords;
        QAbstractItemModel* model = list == "pay" ? payments.view->model() : deliveries.view->model();
        QLineEdit* total = list == "pay" ? payments.leMoneyGet : deliveries.leMoney;
        QTRY_COMPARE(model->rowCount(), 3);
        QTRY_COMPARE(total->text(), QString("33.00"));
        Q_UNUSED(panel);

        // A statement of the window's own gives up at once instead of waiting for the other session.
        const QVariant patience = scalar("SELECT @@SESSION.lock_wait_timeout");
        QVERIFY(exec("SET SESSION lock_wait_timeout = 1"));
        const auto restore
            = qScopeGuard([&] { exec(QString("SET SESSION lock_wait_timeout = %1").arg(patience.toLongLong())); });
        Other other;
        QVERIFY(other.run(QString("LOCK TABLES `%1` WRITE").arg(list)));
        keywords->setText("首付");
        QTest::keyClick(keywords, Qt::Key_Return);
        QVERIFY(other.waitingReader() > 0);
        QCOMPARE(model->rowCount(), 3);
        QVERIFY(other.run("UNLOCK TABLES"));
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(total->text(), QString("10.00"), 60000);
    }

    // The batch window's 全部 lists every step: its first page and its sums over every step are read on the
    // list's own thread, the window's own connection reading only the range of the steps' times (on a key).
    void batchWindowShowsAllElsewhere()
    {
        exec("DELETE FROM `step_item`");
        exec("INSERT INTO `step_item` (`order_item_id`, `name`, `quantity`, `money`, `start_time`) SELECT `seq`, "
             "'下料', 1, 2, TIMESTAMP('2024-03-01') + INTERVAL `seq` HOUR FROM `seq_1_to_300`");
        StaMake window;
        StatementLog log;
        window.searchPanel->tbShowAll->click();
        log.stop();
        const QStringList sent = log.statements();
        for (const QString& sql : sent)
            QVERIFY2(
                !sql.contains("step_item") || sql.contains("MIN("), qPrintable("read on the window's thread: " + sql));
        QTRY_COMPARE_WITH_TIMEOUT(window.view->model()->rowCount(), 256, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.lMoneySum->text(), QString("600.00"), 60000);
    }

    // Every list model of the program is classified: it reads its rows through the list pages (ListPages, or
    // XSqlTabelModel, which reads through them), or the line beside it says why it needs no paging. A new model
    // class, or a new model made in place, that is neither fails here with its name.
    void everyListModelIsClassified()
    {
        const QString pages = "pages";
        const QHash<QString, QString> classified {
            { "kit/xsqltabelmodel.h:XSqlTabelModel", pages },
            { "orders/ordermodel.h:OrderModel", pages },
            { "entry/orderitemmodel.h:OrderItemModel", pages },
            { "entry/outitemmodel.h:OutItemModel", pages },
            // Never selected: each carries the reader its window's side reads go through.
            { "entry/orderitempicpanel.cpp:new QSqlTableModel", pages },
            { "design/designview.cpp:new QSqlTableModel", pages },
            { "delivery/paymodel.h:PayModel", pages },
            { "delivery/deliverymodel.h:DeliveryModel", pages },
            { "process/stepitemmodel.h:StepItemModel", pages },
            { "process/makelogmodel.h:MakeLogModel", pages },
            { "inventory/stockinmodel.h:StockInModel", pages },
            { "inventory/stockoutmodel.h:StockOutModel", pages },
            { "inventory/inventoryleftmodel.h:InventoryLeftModel", pages },
            { "customers/customerview.cpp:CustomerListModel", pages },
            { "sales/salemodel.h:SaleModel", pages },
            { "fax/messagemodel.h:MessageModel", pages },
            { "screen/screenmodel.h:ScreenModel", pages },
            { "customers/customermodel.h:CustomerModel", "one customer as a record; the list is CustomerListModel" },
            { "customers/lookuplistmodel.h:LookupListModel", "a lookup list kept by hand: tens of rows" },
            { "customers/customercategorymodel.h:CustomerCategoryModel", "a lookup list kept by hand" },
            { "customers/deliverycompanymodel.h:DeliveryCompanyModel", "a lookup list kept by hand" },
            { "customers/regionmodel.h:RegionModel", "a lookup list kept by hand" },
            { "customers/salesmanmodel.h:SalesmanModel", "a lookup list kept by hand" },
            { "customers/shopmodel.h:ShopModel", "a lookup list kept by hand" },
            { "customers/unitmodel.h:UnitModel", "a lookup list kept by hand" },
            { "customers/bankcardmodel.h:BankCardModel", "the firm's bank cards: a few rows" },
            { "customers/manufacturermodel.h:ManufacturerModel", "the firm's own details: one row" },
            { "db/usermodel.h:UserModel", "the accounts: a few rows" },
            { "db/rolemodel.h:RoleModel", "the roles: a few rows" },
            { "design/designmodel.h:DesignModel", "one design as a record, or the designs of one group" },
            { "design/piclistmodel.h:PicListModel", "the pictures of one design group" },
            { "design/treemodel.h:TreeModel", "the design groups' tree: built once from the group names" },
            { "entry/doormodel.h:DoorModel", "the doors of one order line" },
            { "entry/doorextmodel.h:DoorExtModel", "the door details of one order line" },
            { "entry/outitemlabelmodel.h:OutItemLabelModel", "a list's captions: one row" },
            { "orders/orderitemlabelmodel.h:OrderItemLabelModel", "a list's captions: one row" },
            { "orders/extcostmodel.h:ExtCostModel", "the additional costs of one order" },
            { "fax/phonebookmodel.h:PhoneBookModel", "the fax phone book: numbers kept by hand" },
            { "fax/phonebookmodel.h:PhoneBookModelUnDefined", "the fax phone book's numbers without a name" },
            { "fax/customermodelfax.h:CustomerModelFax", "one customer's fax number as a record" },
            { "fax/faxsharemodel.h:FaxShareModel", "one fax file as a record" },
            { "inventory/colormodel.h:ColorModel", "the colours: a lookup list kept by hand" },
            { "inventory/warehousemodel.h:WarehouseModel", "the warehouses: a few rows" },
            { "inventory/inventorymodel.h:InventoryModel", "one stock item as a record" },
            { "inventory/inventorylistmodel.h:InventoryListModel", pages },
            { "inventory/inventorycheckmodel.h:InventoryCheckModel", "the lines of one stock check" },
            { "inventory/stocklinemodel.h:StockLineModel", pages },
            { "inventory/stockinitemmodel.h:StockInItemModel", "the lines of one stock-in document" },
            { "inventory/stockoutitemmodel.h:StockOutItemModel", "the lines of one stock-out document" },
            { "print/reportmodel.h:ReportModel", "the print templates: a few rows" },
            { "print/printtimesmodel.h:PrintTimesModel", "the print counts of one order" },
            { "process/stepdefinemodel.h:StepDefineModel", "the kinds of production steps: a lookup list" },
            { "process/workermodel.h:WorkerModel", "the workers: a few rows" },
            { "sales/saleitemmodel.h:SaleItemModel", pages },
            { "screen/screenorderitemmodel.h:OrderItemModel", "the lines of one order on the workshop screen" },
            { "screen/screenordermodel.h:OrderModel", "one order as a record on the workshop screen" },
            { "screen/screenstepdefinemodel.h:StepDefineModel", "the kinds of production steps: a lookup list" },
            { "wizards/glassmodel.h:GlassModel", "a list of the design wizard kept by hand" },
            { "wizards/materialspecmodel.h:MaterialSpecModel", "a list of the design wizard kept by hand" },
            { "wizards/parametermodel.h:ParameterModel", "a list of the design wizard kept by hand" },
            { "wizards/paramlistmodel.h:ParamListModel", "a list of the design wizard kept by hand" },
            { "wizards/quickdescmodel.h:QuickDescModel", "a list of the design wizard kept by hand" },
            { "orders/extcostdlg.cpp:new XSqlTabelModel", "the additional costs of one order line" },
            { "screen/billview.cpp:new QSqlTableModel", "one order's bill on the workshop screen" },
            { "screen/datawindow.cpp:new QSqlTableModel",
                "the workshop screen's data window over one table of settings" },
            { "print/orderprintroad.cpp:new QStandardItemModel", "rows of one print, filled in memory" },
            { "kit/veleditor.cpp:new QStringListModel", "the template editor's completion words, in memory" },
        };
        const QList<QPair<QString, QString>> sources = TestSupport::programSources({ "*.h", "*.cpp" });
        QSet<QString> bases { "QAbstractItemModel", "QAbstractTableModel", "QAbstractListModel", "QSqlQueryModel",
            "QSqlTableModel", "QSqlRelationalTableModel", "QStandardItemModel", "QStringListModel",
            "QAbstractProxyModel", "QSortFilterProxyModel", "QIdentityProxyModel", "QFileSystemModel" };
        const QRegularExpression declaration(
            R"(^\s*class\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{)", QRegularExpression::MultilineOption);
        const QRegularExpression made(
            R"(new\s+(QSqlQueryModel|QSqlTableModel|QSqlRelationalTableModel|QStandardItemModel|QStringListModel|XSqlTabelModel)\s*\()");
        const QRegularExpression base(R"((?:public|protected|private)\s+([\w:]+))");
        QHash<QString, QString> models; // name as classified -> the source it is in
        for (bool more = true; more;) {
            more = false;
            for (const auto& [path, text] : sources) {
                for (auto it = declaration.globalMatch(text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    const QString key = path + ":" + m.captured(1);
                    bool isModel = false;
                    const QString inherited = m.captured(2);
                    for (auto b = base.globalMatch(inherited); b.hasNext();)
                        isModel = bases.contains(b.next().captured(1)) || isModel;
                    if (isModel && !models.contains(key)) {
                        models.insert(key, text);
                        bases.insert(m.captured(1));
                        more = true;
                    }
                }
            }
        }
        for (const auto& [path, text] : sources) {
            for (auto it = made.globalMatch(text); it.hasNext();)
                models.insert(path + ":new " + it.next().captured(1), text);
        }
        QVERIFY(models.size() > 50);
        QStringList unclassified;
        QStringList notThroughPages;
        for (auto it = models.cbegin(); it != models.cend(); ++it) {
            const QString reason = classified.value(it.key());
            if (reason.isEmpty()) {
                unclassified << it.key();
                continue;
            }
            if (reason != pages)
                continue;
            // The model's own sources name the list pages, or it is an XSqlTabelModel, which reads through them.
            const QString file = it.key().section(':', 0, 0);
            QString own = it.value();
            for (const auto& [path, text] : sources) {
                if (path == QString(file).replace(".h", ".cpp"))
                    own += text;
            }
            if (!own.contains("ListPages") && !own.contains("public XSqlTabelModel"))
                notThroughPages << it.key();
        }
        QVERIFY2(unclassified.isEmpty(),
            qPrintable("list models neither reading through the list pages nor saying why they need none: "
                + unclassified.join(", ")));
        QVERIFY2(notThroughPages.isEmpty(),
            qPrintable("said to page, but not through ListPages: " + notThroughPages.join(", ")));
        // The one road: nothing but the list pages selects a list in pages.
        for (const auto& [path, text] : sources) {
            if (path.startsWith("kit/listpages.") || path.startsWith("kit/xsqltabelmodel."))
                continue;
            QVERIFY2(
                !text.contains("XSqlTabelModel::selectInPages("), qPrintable(path + " selects pages past ListPages"));
        }
    }

    // A list whose page failed says it has more rows and brings none: the one loop over a list's fetches
    // (XSqlTabelModel::fetchAll) stops there, and no other loop of the program fetches until canFetchMore says no.
    void noOtherLoopWalksAListsFetches()
    {
        const QRegularExpression loop(R"(\b(while|for)\s*\([^;{]*canFetchMore)");
        for (const auto& [path, text] : TestSupport::programSources({ "*.cpp" })) {
            if (path == "kit/xsqltabelmodel.cpp")
                continue;
            const QRegularExpressionMatch m = loop.match(text);
            QVERIFY2(!m.hasMatch(), qPrintable(path + ": " + m.captured(0) + " (use XSqlTabelModel::fetchAll)"));
        }
    }

    // A long order list walked to its end keeps its last pages only; a jump back to a dropped page, and a jump
    // from there to near the end, read nothing on the window's thread: the rows come from the list's own
    // thread and show once they are there.
    void jumpsReadElsewhere()
    {
        const int count = 8000;
        const QList<int> ids = manyOrders(count);
        QCOMPARE(ids.size(), count);
        OrderView view;
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.doFilter("`customer` = '张三'");
        QVERIFY(QTest::qWaitFor([&] { return !view.orderModel()->isReadingRows(); }, 60000));
        QAbstractItemModel* model = view.model();
        QScrollBar* bar = view.verticalScrollBar();
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!view.orderModel()->isReadingRows())
                    bar->setValue(bar->maximum());
                return model->rowCount() == count;
            },
            120000));
        const int codeColumn = OrderModel::ColCode;
        const auto topRow = [&] { return view.rowAt(0); };
        const auto shownCode = [&](int row) { return TestSupport::shownText(&view, model->index(row, codeColumn)); };
        for (const int target : { 300, count - 200 }) {
            const qlonglong before = TestSupport::statementsSent();
            bar->setValue(target);
            view.viewport()->repaint();
            const qlonglong sent = TestSupport::statementsSent() - before;
            QCOMPARE(sent, 0);
            const int row = topRow();
            QVERIFY(row >= target - 1 && row <= target + 1);
            QTRY_COMPARE_WITH_TIMEOUT(shownCode(row), QString("N%1").arg(row + 1, 5, 10, QLatin1Char('0')), 60000);
        }
        // Code that needs a row's values now (a selection's ids) gets them at once, wherever the row is.
        QCOMPARE(model->index(1000, 0).data().toInt(), ids.at(1000));
    }

    // Scrolls a view to the end of a long list read in pages, until every row is in and the list keeps its last
    // pages only; then scrolls it back, through its scroll bar, to a page the list dropped and lets it paint:
    // the window's connection sends nothing while it paints, and the row shows once it came from the list's own
    // thread. expected: the text the view shows at a row once its page is in.
    static void walkAndJumpBack(QAbstractItemView* view, int count, const std::function<QString(int)>& expected,
        int column, const std::function<bool()>& reading)
    {
        QAbstractItemModel* model = view->model();
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!reading())
                    bar->setValue(bar->maximum());
                return model->rowCount() == count;
            },
            120000));
        for (const int target : { 300, 1000 }) {
            StatementLog log;
            bar->setValue(target);
            view->viewport()->repaint();
            log.stop();
            const QStringList sent = log.statements();
            QVERIFY2(sent.isEmpty(), qPrintable("read on the window's thread: " + sent.join("; ")));
            const int row = view->indexAt(QPoint(2, 2)).row();
            QVERIFY2(row >= target - 1 && row <= target + 1, qPrintable(QString::number(row)));
            QTRY_COMPARE_WITH_TIMEOUT(TestSupport::shownText(view, model->index(row, column)), expected(row), 60000);
        }
    }

    // The batch window's steps are shown in a plain table view, not a list view of the kit: scrolled back to a
    // page the list dropped, it paints without reading on the window's thread, as every list view does.
    void batchWindowPaintsDroppedPagesElsewhere()
    {
        const int count = 8000;
        exec("DELETE FROM `step_item`");
        exec(QString("INSERT INTO `step_item` (`order_item_id`, `name`, `quantity`, `money`, `start_time`) SELECT "
                     "`seq`, CONCAT('step ', `seq`), 1, 2, TIMESTAMP('2024-03-01') + INTERVAL `seq` MINUTE FROM "
                     "`seq_1_to_%1`")
                 .arg(count));
        // The window opens for those who may assign work only.
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        StaMake window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.searchPanel->tbShowAll->click();
        auto* model = qobject_cast<QSqlTableModel*>(window.view->model());
        QVERIFY(model);
        QVERIFY(ListPages::of(model));
        QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() > 0, 60000);
        walkAndJumpBack(
            window.view, count, [](int row) { return QString("step %1").arg(row + 1); }, model->fieldIndex("name"),
            [&] { return ListPages::of(model)->isReadingRows(); });
    }

    // Whatever view shows a list read in pages, and whatever lies between them, paints it only: a new view of a
    // module (a plain view of a form, a view class of its own, a list behind a proxy) needs nothing of its own.
    void everyViewPaintsDroppedPagesElsewhere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain table view") << "table";
        QTest::newRow("kit's table view") << "xtable";
        QTest::newRow("list view") << "list";
        QTest::newRow("table view behind a proxy") << "proxy";
    }
    void everyViewPaintsDroppedPagesElsewhere()
    {
        QFETCH(QString, kind);
        const int count = 8000;
        QCOMPARE(manyOrders(count).size(), count);
        XSqlTabelModel model;
        model.setTable("order");
        model.setReadInPages(true);
        model.setSort(model.fieldIndex("id"), Qt::AscendingOrder);
        model.setFilter("`customer` = '张三'");
        QVERIFY(model.select());
        const int column = model.fieldIndex("code");
        QIdentityProxyModel proxy;
        proxy.setSourceModel(&model);
        std::unique_ptr<QAbstractItemView> view;
        if (kind == "list") {
            auto* list = new QListView;
            list->setModelColumn(column);
            // Rows of one height: the view lays out the rows fetched without asking each for its size.
            list->setUniformItemSizes(true);
            view.reset(list);
        } else {
            view.reset(kind == "xtable" ? new XTableView : new QTableView);
        }
        view->setModel(kind == "proxy" ? static_cast<QAbstractItemModel*>(&proxy) : &model);
        view->resize(600, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        walkAndJumpBack(
            view.get(), count, [](int row) { return QString("N%1").arg(row + 1, 5, 10, QLatin1Char('0')); }, column,
            [&] { return model.isReadingRows(); });
    }

    // The one road: a view paints a list only because every item view does (ListPages watches them all); no view
    // or window holds XSqlTabelModel::ShownOnly for itself, where the next plain view would lack it.
    void noViewHoldsShownOnlyItself()
    {
        for (const auto& [path, text] : TestSupport::programSources({ "*.h", "*.cpp" })) {
            if (path.startsWith("kit/listpages.") || path.startsWith("kit/xsqltabelmodel."))
                continue;
            QVERIFY2(!text.contains("ShownOnly"), qPrintable(path + " holds ShownOnly itself"));
        }
    }

    // A list whose page waits on a table another session holds goes at once when its window goes: the reader
    // stops its statement instead of waiting for the other session to let go.
    void windowGoesWhileItsPageWaits()
    {
        QCOMPARE(manyOrders(10).size(), 10);
        auto* view = new OrderView;
        std::atomic_bool holding { false };
        std::atomic_bool release { false };
        std::atomic_bool released { false };
        // The other session runs on a thread of its own: it lets go when told to, or after a long minute,
        // so that a window that waits for it ends too.
        std::thread holder([&] {
            {
                QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), "holder");
                if (db.open()) {
                    QSqlQuery q(db);
                    holding = q.exec("LOCK TABLES `order` WRITE");
                    for (int i = 0; i < 600 && !release; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    q.exec("UNLOCK TABLES");
                    released = true;
                }
                db.close();
            }
            QSqlDatabase::removeDatabase("holder");
            released = true;
        });
        const auto join = qScopeGuard([&] {
            release = true;
            holder.join();
        });
        QVERIFY(QTest::qWaitFor([&] { return holding.load() || released.load(); }, 60000));
        QVERIFY(holding);
        view->doFilter("`customer` = '张三'");
        QVERIFY(view->orderModel()->isReadingRows());
        Other other;
        QVERIFY(other.waitingReader() > 0);
        delete view;
        QVERIFY2(!released, "the window waited for the other session to let go of its table");
    }
};

QTEST_MAIN(TestListPages)
#include "tst_listpages.moc"
