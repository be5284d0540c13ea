#include "customerpanel.h"
#include "customerview.h"
#include "deliverypanel.h"
#include "designview.h"
#include "globalparam.h"
#include "inventoryleftview.h"
#include "inventoryview.h"
#include "inventorywindow.h"
#include "listpages.h"
#include "lockholder.h"
#include "mainwindow.h"
#include "makelogdlg.h"
#include "makelogview.h"
#include "messageview.h"
#include "orderitempanel.h"
#include "orderitempicpanel.h"
#include "orderitemview.h"
#include "orderview.h"
#include "outitempanel.h"
#include "outitemview.h"
#include "paydlg.h"
#include "paymodel.h"
#include "payview.h"
#include "proxylink.h"
#include "rowtest.h"
#include "saleitemmodel.h"
#include "saleitempanel.h"
#include "saleitemview.h"
#include "saleview.h"
#include "salewindow.h"
#include "screenview.h"
#include "stadelivery.h"
#include "stainventory.h"
#include "stamake.h"
#include "stamakesearchpanel.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "stapay.h"
#include "statementlog.h"
#include "stepitempanel.h"
#include "stepitemview.h"
#include "stockinpanel.h"
#include "stockinview.h"
#include "stockoutpanel.h"
#include "stockoutview.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace RowTest;

// Every list window a clerk opens, shown, searched, set to all and scrolled to its end over a list longer than a
// page, sends nothing to the server on the window's thread: its rows, its later pages and its totals come from
// the list's own thread, so that a list as long as the firm's history, or a table another session holds, never
// holds the window. A new list window belongs in the table below; one that reads on the window's thread fails.
class TestListWindows : public QObject {
    Q_OBJECT

    // Rows in every list: more than a list's first page, so that its end is a later page.
    static constexpr int rows = 600;

    // A list window and what a clerk does in it. Its list is an item view, or a scroll area of tiles.
    struct Window {
        std::unique_ptr<QWidget> widget;
        QAbstractScrollArea* view = nullptr;
        std::function<void()> search;
        std::function<void()> all;
    };

    using Opener = std::function<Window()>;

    // A window that follows what a clerk chooses in it (a row, a tab, a search), made and shown with its lists in:
    // the tables its choice reads, the choice, and what shows once its rows and figures came.
    struct Choice {
        std::unique_ptr<QWidget> widget;
        QString held;
        std::function<void()> choose;
        std::function<bool()> came;
        std::function<QList<QAbstractItemView*>()> lists;
    };
    using Chooser = std::function<Choice()>;

    // Shows the window and waits until the lists in it came.
    static bool shownWithItsLists(Choice& c)
    {
        c.widget->resize(1000, 700);
        c.widget->show();
        if (!QTest::qWaitForWindowExposed(c.widget.get()))
            return false;
        for (QAbstractItemView* list : c.lists())
            if (!settle(list))
                return false;
        return true;
    }

    static void click(QAbstractItemView* view, int row)
    {
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 1)).center());
    }

    static Window window(
        QWidget* widget, QAbstractScrollArea* view, std::function<void()> search, std::function<void()> all)
    {
        Window w;
        w.widget.reset(widget);
        w.view = view;
        w.search = std::move(search);
        w.all = std::move(all);
        return w;
    }

    // Waits until the rows, later pages and totals the window asked for on the list's own thread are in, and its
    // events (rows laid out, columns fitted, the screen painted) have run.
    static bool settle(QAbstractScrollArea* view)
    {
        // A scroll area of tiles reads through a list model of its own.
        const QAbstractItemModel* list = listOf(view);
        const bool came = QTest::qWaitFor([list] { return !list || !ListPages::readingRows(list); }, 60000);
        QCoreApplication::sendPostedEvents();
        view->viewport()->repaint();
        QCoreApplication::processEvents();
        return came;
    }

    // The statements the window's connection sent while step ran and its rows came.
    static QStringList sentWhile(QAbstractScrollArea* view, const std::function<void()>& step)
    {
        StatementLog log;
        step();
        if (!settle(view))
            return { QStringLiteral("(the rows never came)") };
        log.stop();
        return log.statements();
    }

    // The list a window shows: its view's, or a scroll area's list model of its own.
    static const QAbstractItemModel* listOf(QAbstractScrollArea* view)
    {
        auto* items = qobject_cast<QAbstractItemView*>(view);
        return items ? ListPages::listOf(items)
                     : view->findChild<QAbstractItemModel*>(QString(), Qt::FindDirectChildrenOnly);
    }

    static bool scrollToEnd(QAbstractScrollArea* area)
    {
        QScrollBar* bar = area->verticalScrollBar();
        auto* view = qobject_cast<QAbstractItemView*>(area);
        if (!view) {
            bar->setValue(bar->maximum());
            return true;
        }
        QAbstractItemModel* model = view->model();
        return QTest::qWaitFor(
            [&] {
                if (ListPages::readingRows(ListPages::listOf(view)))
                    return false;
                if (!model->canFetchMore(QModelIndex()))
                    return true;
                // As the view asks when its scroll bar reaches the end.
                bar->setValue(bar->maximum());
                if (model->canFetchMore(QModelIndex()))
                    model->fetchMore(QModelIndex());
                return false;
            },
            120000);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        // As the program does at its start.
        reloadGlobalParameters();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString seq = QStringLiteral("FROM `seq_1_to_%1`").arg(rows);
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`) SELECT CONCAT('N', LPAD(`seq`, 5, '0')), "
                     "'张三', ? "
                + seq,
            { today }));
        QVERIFY(exec("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `price`, `money`) SELECT `seq`, "
                     "CONCAT('line ', `seq`), '', '1000x900(1)', 10, 10 "
            + seq));
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`) SELECT `seq`, "
                     "CONCAT('row ', `seq`), '1000', 1, 1 "
            + seq));
        QVERIFY(exec("INSERT INTO `step_item` (`order_item_id`, `name`, `quantity`, `money`, `start_time`, "
                     "`order_code`) SELECT `seq`, '下料', 1, 2, TIMESTAMP(CURDATE()) + INTERVAL `seq` SECOND, "
                     "CONCAT('N', `seq`) "
            + seq));
        QVERIFY(exec("INSERT INTO `make_log` (`step`, `worker`, `order_code`, `assign_date`, `priority`) SELECT "
                     "'下料', '张三', CONCAT('QN', `seq`), CURDATE(), `seq` "
            + seq));
        QVERIFY(exec("INSERT INTO `pay` (`order_id`, `order_code`, `money_sum`, `money_cut`, `pay_money`, "
                     "`money_left`, `pay_date`, `note`) SELECT `seq`, CONCAT('N', `seq`), 10, 0, 10, 0, CURDATE(), "
                     "'首付' "
            + seq));
        QVERIFY(exec("INSERT INTO `delivery` (`order_id`, `order_code`, `customer`, `cost`, `delivery_date`, `note`) "
                     "SELECT `seq`, CONCAT('N', `seq`), '张三', 10, CURDATE(), '尾款' "
            + seq));
        QVERIFY(exec("INSERT INTO `stock_in` (`code`, `handler`, `money`, `in_date`, `note`) SELECT CONCAT('RK', "
                     "`seq`), '张三', 10, CURDATE() - INTERVAL (`seq` MOD 3) DAY, '' "
            + seq));
        QVERIFY(exec("INSERT INTO `stock_out` (`code`, `out_date`, `money`, `handler`, `out_type`, `note`) SELECT "
                     "CONCAT('CK', `seq`), CURDATE() - INTERVAL (`seq` MOD 3) DAY, 20, '张三', '加工出库', '' "
            + seq));
        QVERIFY(exec("INSERT INTO `stock_in_item` (`stock_in_id`, `name`, `quantity`, `price`, `money`) SELECT `seq`, "
                     "'入库料件', 2, 2.5, 5 "
            + seq));
        QVERIFY(exec("INSERT INTO `stock_out_item` (`stock_out_id`, `name`, `quantity`, `price`, `money`) SELECT "
                     "`seq`, '出库料件', 3, 1, 3 "
            + seq));
        QVERIFY(exec("INSERT INTO `sale_item` (`sale_id`, `name`, `count`, `price`, `money`) SELECT `seq`, "
                     "CONCAT('sold ', `seq`), 1, 10, 10 "
            + seq));
        QVERIFY(exec("INSERT INTO `inventory_left` (`name`, `spec`, `color`, `unit`, `length`, `length_left`, "
                     "`left_date`) SELECT CONCAT('型材', `seq`), '60', '白', '支', 6, 1.5, CURDATE() "
            + seq));
        QVERIFY(
            exec("INSERT INTO `customer` (`name`, `code`) SELECT CONCAT('客户', `seq`), CONCAT('C', `seq`) " + seq));
        QVERIFY(exec("INSERT INTO `sale` (`code`, `customer`, `order_date`) SELECT CONCAT('XS', `seq`), '张三', "
                     "CURDATE() "
            + seq));
        QVERIFY(exec("INSERT INTO `message` (`title`, `customer`, `message_type`, `finish_time`, `is_trash`) SELECT "
                     "CONCAT('fax ', `seq`), '张三', '接收', NOW(), 'false' "
            + seq));
        // Designs enough for the grid's rows to scroll past its window, so that tiles are built as they come in view.
        QVERIFY(
            exec("INSERT INTO `design` (`name`, `group`, `tag`, `priority`, `script`) SELECT CONCAT(IF(`seq` MOD 2, "
                 "'门', '窗'), `seq`), '平开', CONCAT('T', `seq`), `seq`, '' FROM `seq_1_to_60`"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void nothingOnTheWindowsThread_data()
    {
        QTest::addColumn<Opener>("open");
        const QDate today = QDate::currentDate();
        const QDate longAgo = today.addYears(-5);
        QTest::newRow("order list") << Opener([] {
            auto* v = new OrderView;
            return window(
                v, v, [v] { v->doFilter(QStringLiteral("`customer` LIKE '%张%'")); },
                [v] { v->doFilter(QStringLiteral(" ")); });
        });
        QTest::newRow("lines dock") << Opener([] {
            auto* v = new OrderItemView;
            return window(
                v, v, [v] { v->doFilter(QStringLiteral("`name` LIKE '%line 1%'")); },
                [v] { v->filterByOrderCondition(QString()); });
        });
        QTest::newRow("batch window") << Opener([] {
            auto* w = new StaMake;
            return window(
                w, w->view,
                [w] {
                    w->searchPanel->leSearch->setText(QStringLiteral("N1"));
                    w->searchPanel->tbSearch->click();
                },
                [w] { w->searchPanel->tbShowAll->click(); });
        });
        QTest::newRow("batch window: 今天") << Opener([] {
            auto* w = new StaMake;
            return window(
                w, w->view, [w] { w->tbToday->click(); }, [w] { w->tbToday->click(); });
        });
        QTest::newRow("work log: keys typed into its search") << Opener([longAgo, today] {
            auto* d = new MakeLogDlg;
            return window(
                d, d->view,
                [d, longAgo] {
                    d->deFrom->setDate(longAgo);
                    QTest::keyClicks(d->leKeyword, QStringLiteral("QN1"));
                },
                [d] { d->leKeyword->clear(); });
        });
        QTest::newRow("payments") << Opener([] {
            auto* p = new StaPay;
            return window(
                p, p->view,
                [p] {
                    p->leKeywords->setText(QStringLiteral("首付"));
                    p->filter();
                },
                [p] {
                    p->leKeywords->clear();
                    p->cbMouthCount->setEditText(QStringLiteral("120"));
                    p->filter();
                });
        });
        QTest::newRow("deliveries") << Opener([] {
            auto* p = new StaDelivery;
            return window(
                p, p->view,
                [p] {
                    p->leKeywords->setText(QStringLiteral("尾款"));
                    p->filter();
                },
                [p] {
                    p->leKeywords->clear();
                    p->cbMouthCount->setEditText(QStringLiteral("120"));
                    p->filter();
                });
        });
        QTest::newRow("stock-in documents") << Opener([] {
            auto* p = new StockInPanel;
            StockInView* v = p->documents();
            return window(
                p, v, [v] { v->doFilter(QStringLiteral("`code` LIKE '%RK1%'")); }, [v] { v->doFilter(QString()); });
        });
        QTest::newRow("stock-out documents: a keyword, 显示全部") << Opener([] {
            auto* p = new StockOutPanel;
            return window(
                p, p->documents(),
                [p] {
                    auto* keywords = p->findChild<QLineEdit*>(QStringLiteral("leKeywords"));
                    keywords->setText(QStringLiteral("CK1"));
                    QTest::keyClick(keywords, Qt::Key_Return);
                },
                [p] { p->findChild<QToolButton*>(QStringLiteral("tbShowAll"))->click(); });
        });
        QTest::newRow("statistics window: orders") << Opener([] {
            auto* w = new StaOrder;
            return window(
                w, w->view, [w] { w->filterByCustomers({ QStringLiteral("张三") }); },
                [w] { w->view->doFilter(QStringLiteral(" ")); });
        });
        QTest::newRow("statistics window: order lines") << Opener([] {
            auto* w = new StaOrderItem;
            return window(
                w, w->view, [w] { w->view->doFilter(QStringLiteral("`name` LIKE '%line 1%'")); },
                [w] { w->view->filterByOrderCondition(QString()); });
        });
        QTest::newRow("statistics window: cutting-list rows") << Opener([] {
            auto* w = new StaOutItem;
            return window(
                w, w->view, [w] { w->view->filterByKeywords(QStringLiteral("row 1")); },
                [w] { w->view->showOrdersWhere(QString()); });
        });
        QTest::newRow("leftovers") << Opener([] {
            auto* v = new InventoryLeftView;
            return window(
                v, v, [v] { v->search(QDate(), QDate(), QStringLiteral("型材1")); },
                [v] { v->search(QDate(), QDate(), QString()); });
        });
        QTest::newRow("customers") << Opener([] {
            auto* v = new CustomerView;
            return window(
                v, v, [v] { v->searchByKeywords(QStringLiteral("客户1")); }, [v] { v->showAll(); });
        });
        QTest::newRow("sales") << Opener([longAgo, today] {
            auto* v = new SaleView;
            return window(
                v, v, [v, longAgo, today] { v->filterByKeyword(longAgo, today, QStringLiteral("XS1")); },
                [v, longAgo, today] { v->filterByKeyword(longAgo, today, QString()); });
        });
        QTest::newRow("fax messages") << Opener([longAgo] {
            auto* v = new MessageView;
            return window(
                v, v,
                [v, longAgo] {
                    v->search(QStringLiteral("fax 1"), QStringLiteral("所有"), longAgo.startOfDay(),
                        QDateTime::currentDateTime().addDays(1));
                },
                [v, longAgo] {
                    v->search(QString(), QStringLiteral("所有"), longAgo.startOfDay(),
                        QDateTime::currentDateTime().addDays(1));
                });
        });
        QTest::newRow("designs") << Opener([] {
            auto* v = new DesignView;
            return window(
                v, v, [v] { v->filterByName(QStringLiteral("门")); }, [v] { v->filterByName(QString()); });
        });
        QTest::newRow("workshop screen") << Opener([] {
            auto* v = new workshop::ScreenView;
            // A turn is built on the screen's own thread: the step waits until its page is on the screen.
            const auto turned = [v] { QVERIFY(QTest::qWaitFor([v] { return !v->isTurning(); }, 60000)); };
            return window(
                v, v,
                [v, turned] {
                    v->nextPage();
                    turned();
                },
                [v, turned] {
                    v->showCurrentPage();
                    turned();
                });
        });
    }
    // Every list window closed while a page is on its way and the server has stopped answering goes at once: the
    // window's thread waits neither for the page nor for the server. What the program sends goes through a link
    // that passes nothing back from the moment the page is asked for.
    void closedWithAPageOnItsWayOnAStoppedServer_data() { nothingOnTheWindowsThread_data(); }
    void closedWithAPageOnItsWayOnAStoppedServer()
    {
        QFETCH(Opener, open);
        const ThroughProxy link;
        Window w = open();
        QVERIFY(w.view);
        QVERIFY(settle(w.view));
        w.widget->resize(900, 600);
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        QVERIFY(settle(w.view));
        auto* screen = qobject_cast<workshop::ScreenView*>(w.view);
        // A search first, so that the list's own connection is open when the server stops answering.
        w.search();
        QVERIFY(settle(w.view));

        link.proxy->stopAnswering(true);
        // A window that waits for the page, or sends anything on its own connection as it goes, would wait for
        // ever.
        LinkCutter cutter(*link.proxy);
        if (screen)
            screen->nextPage();
        else
            w.search();
        QVERIFY2(screen ? screen->isTurning() : ListPages::readingRows(listOf(w.view)), "no page on its way");
        // The page's statement is sent, and waits for the server's answer.
        QTRY_VERIFY(link.proxy->askedWhileSilent());
        w.widget.reset();
        cutter.done();
        QVERIFY2(!cutter.cut(), "the window waited for the server as it closed");
        // The window's thread turns while the server still answers nothing.
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
        QVERIFY(!cutter.cut());
    }

    // The main window's order list by day, and an order chosen in it: the day's page and what the docks show of
    // the order come from their own threads. While another session holds the tables they read, the window's thread
    // answers and nothing is sent on the window's connection; once they are let go, the day's orders and the
    // order's customer and delivery come.
    void dayAndOrderChosen_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("前一天") << "前一天";
        QTest::newRow("后一天") << "后一天";
        QTest::newRow("今天") << "今天";
        QTest::newRow("an order clicked") << "order";
    }
    void dayAndOrderChosen()
    {
        QFETCH(QString, step);
        MainWindow window;
        // The docks that follow the order, in sight: a hidden dock reads nothing.
        for (QDockWidget* dock : std::initializer_list<QDockWidget*> {
                 window.customerPanel, window.deliveryPanel, window.orderItemPanel, window.orderItemPicPanel }) {
            dock->setFloating(true);
            dock->show();
        }
        // The step and cutting-list docks follow the line chosen, not the order.
        window.stepItemPanel->hide();
        window.outItemPanel->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OrderView* list = window.orderView;
        const QDate today = QDate::currentDate();
        if (step == "今天")
            window.dateEdit->setDate(today.addDays(-3));
        QVERIFY(settle(list));
        QVERIFY(window.customerPanel->isVisible() && window.deliveryPanel->isVisible());

        const QMap<QString, QAction*> days { { "前一天", window.actionPrev }, { "后一天", window.actionNext },
            { "今天", window.actionToday } };
        const QDate wanted = step == "前一天" ? today.addDays(-1) : step == "后一天" ? today.addDays(1) : today;
        QString code;
        StatementLog log;
        {
            LockHolder other;
            QVERIFY(other.hold(QStringLiteral("LOCK TABLES `order` WRITE, `customer` WRITE, `delivery` WRITE, "
                                              "`delivery_company` WRITE, `order_item` WRITE, `door` WRITE"),
                -1, false));
            if (step == "order") {
                const QModelIndex first = list->model()->index(0, 1);
                code = first.data().toString();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
            } else {
                const QList<QObject*> buttons = days.value(step)->associatedObjects();
                QToolButton* button = nullptr;
                for (QObject* o : buttons)
                    button = button ? button : qobject_cast<QToolButton*>(o);
                QVERIFY(button);
                QTest::mouseClick(button, Qt::LeftButton);
            }
            bool turned = false;
            QTimer::singleShot(0, [&turned] { turned = true; });
            QTRY_VERIFY(turned);
            QVERIFY2(other.holding(), "the window waited for the tables another session held");
        }
        QVERIFY(settle(list));
        if (step == "order") {
            QTRY_COMPARE(window.customerPanel->leCustomer->text(), QStringLiteral("张三"));
            QTRY_COMPARE(window.deliveryPanel->lOrderCode->text(), code);
            QVERIFY(settle(window.orderItemPanel->view));
            QVERIFY(window.orderItemPanel->view->model()->rowCount() > 0);
        } else {
            QCOMPARE(window.dateEdit->date(), wanted);
            QCOMPARE(list->model()->rowCount() > 0, wanted == today);
        }
        QVERIFY(settle(window.orderItemPanel->view));
        log.stop();
        const QStringList sent = log.statements();
        QVERIFY2(sent.isEmpty(), qPrintable("read on the window's thread: " + sent.join("; ")));
    }

    // A line chosen in the main window's lines dock (a line clicked, the line an order clicked announces, or the
    // line chosen while the dock was closed, the dock opened again) shows its steps and its cutting list from the
    // docks' own threads. While another session holds the tables they read, the window's thread answers and nothing is
    // sent on the window's connection; the step dock takes no change of steps until its rows come; once the tables are
    // let go, the line's rows come.
    void lineChosen_data()
    {
        QTest::addColumn<bool>("steps");
        QTest::addColumn<QString>("road");
        for (const bool steps : { true, false }) {
            const char* dock = steps ? "step dock" : "cutting-list dock";
            for (const char* road : { "a line clicked", "an order clicked", "opened from the view menu" })
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(dock), QLatin1String(road))))
                    << steps << QString::fromLatin1(road);
        }
    }
    void lineChosen()
    {
        QFETCH(bool, steps);
        QFETCH(QString, road);
        MainWindow window;
        QDockWidget* dock = steps ? static_cast<QDockWidget*>(window.stepItemPanel) : window.outItemPanel;
        // The dock watched is the only one that follows what is chosen.
        for (QDockWidget* shown : std::initializer_list<QDockWidget*> { window.customerPanel, window.deliveryPanel,
                 window.orderItemPicPanel, window.stepItemPanel, window.outItemPanel })
            shown->setVisible(shown == dock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAbstractItemView* rows
            = steps ? static_cast<QAbstractItemView*>(window.stepItemPanel->view) : window.outItemPanel->view;
        // A dock closed is told nothing: opened again from the view menu it reads the line chosen meanwhile.
        if (road == "opened from the view menu")
            dock->hide();
        QTRY_VERIFY(dock->isVisible() == (road != "opened from the view menu"));
        OrderView* list = window.orderView;
        OrderItemView* lines = window.orderItemPanel->view;
        QVERIFY(settle(list));
        QVERIFY(list->model()->rowCount() > 2);
        // An order of two lines, each with a step and a cutting-list row, chosen before the tables are held.
        const auto orderOfRow = [list](int row) {
            return scalar("SELECT `id` FROM `order` WHERE `code` = ?", { list->model()->index(row, 1).data() }).toInt();
        };
        const int twoLines = orderOfRow(2);
        if (scalar("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = ?", { twoLines }).toInt() < 2) {
            const int added = insert(
                "INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `price`, `money`) VALUES (?, 'line "
                "added', '', '1000x900(1)', 10, 10)",
                { twoLines });
            insert("INSERT INTO `step_item` (`order_item_id`, `name`, `quantity`, `money`, `start_time`) VALUES (?, "
                   "'组装', 1, 2, NOW())",
                { added });
            insert("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`) VALUES (?, 'row "
                   "added', '900', 1, 1)",
                { added });
        }
        const auto click = [](QAbstractItemView* view, int row) {
            QTest::mouseClick(
                view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 1)).center());
        };
        click(list, 2);
        QTRY_COMPARE(list->currentId(), twoLines);
        QVERIFY(settle(lines));
        QTRY_COMPARE_WITH_TIMEOUT(lines->model()->rowCount(), 2, 60000);
        QVERIFY(settle(rows));
        const int lineRow = lines->currentIndex().row() == 0 ? 1 : 0;
        // The line the dock is to show: another of the order's lines, or the line of another order.
        const int orderRow = list->currentIndex().row() == 0 ? 1 : 0;
        const int wanted = road == "an order clicked"
            ? scalar("SELECT `id` FROM `order_item` WHERE `order_id` = ?", { orderOfRow(orderRow) }).toInt()
            : lines->model()->index(lineRow, 0).data().toInt();
        QVERIFY(wanted > 0);

        StatementLog log;
        {
            LockHolder hold;
            // The lines dock reads the lines of an order clicked on its own thread, and announces its first line
            // once they came.
            const QString held = road == "an order clicked"
                ? QStringLiteral("LOCK TABLES `step_item` WRITE, `out_item` WRITE, `inventory` WRITE")
                : QStringLiteral("LOCK TABLES `step_item` WRITE, `out_item` WRITE, `inventory` WRITE, `order` "
                                 "WRITE, `order_item` WRITE, `customer` WRITE, `delivery` WRITE, `door` WRITE");
            QVERIFY(hold.hold(held, -1, false));
            if (road == "an order clicked")
                click(list, orderRow);
            else
                click(lines, lineRow);
            QTRY_COMPARE_WITH_TIMEOUT(window.stepItemPanel->orderItemId, wanted, 60000);
            if (road == "opened from the view menu") {
                dock->toggleViewAction()->trigger();
                QTRY_VERIFY(dock->isVisible());
            }
            bool turned = false;
            QTimer::singleShot(0, [&turned] { turned = true; });
            QTRY_VERIFY(turned);
            QVERIFY2(hold.holding(), "the window waited for the tables another session held");
            if (steps) {
                QVERIFY2(!window.stepItemPanel->tbAdd->isEnabled(), "steps could be changed before they came");
                QVERIFY(!window.stepItemPanel->tbDel->isEnabled());
            }
        }
        QVERIFY(settle(rows));
        QTRY_COMPARE_WITH_TIMEOUT(rows->model()->rowCount(), 1, 60000);
        QCOMPARE(rows->model()->index(0, 1).data().toInt(), wanted);
        if (steps)
            QTRY_VERIFY_WITH_TIMEOUT(
                window.stepItemPanel->tbAdd->isEnabled() && window.stepItemPanel->tbDel->isEnabled(), 60000);
        log.stop();
        const QStringList sent = log.statements();
        QVERIFY2(sent.isEmpty(), qPrintable("read on the window's thread: " + sent.join("; ")));
    }

    // An item chosen in the stock window shows its other bar lengths and whether leftover pieces of it exist,
    // read on their own thread: while another session holds the tables, the window's thread answers and nothing
    // is sent on the window's connection; once they are let go, the figures come.
    void stockItemChosen()
    {
        const QVariantList profile { QStringLiteral("型材1"), QStringLiteral("60"), QStringLiteral("白") };
        if (scalar("SELECT COUNT(*) FROM `inventory` WHERE `name` = ?", { profile.at(0) }).toInt() == 0)
            for (const double length : { 6.0, 5.8 })
                insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `unit`, `warehouse`, `length`, `quantity`) "
                       "VALUES (?, ?, ?, '支', '型材', ?, 10)",
                    profile + QVariantList { length });
        InventoryWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        InventoryView* items = window.findChild<InventoryView*>();
        QVERIFY(items && items->model()->rowCount() == 2);
        auto* others = window.findChild<QTreeWidget*>(QStringLiteral("twOtherLenth"));
        auto* leftovers = window.findChild<QToolButton*>(QStringLiteral("tbViewLeftItem"));
        QVERIFY(others && leftovers);
        StatementLog log;
        {
            LockHolder hold;
            QVERIFY(hold.hold(QStringLiteral("LOCK TABLES `inventory` WRITE, `inventory_left` WRITE"), -1, false));
            QTest::mouseClick(
                items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(1, 1)).center());
            QTRY_COMPARE(items->currentIndex().row(), 1);
            bool turned = false;
            QTimer::singleShot(0, [&turned] { turned = true; });
            QTRY_VERIFY(turned);
            QVERIFY2(hold.holding(), "the window waited for the tables another session held");
        }
        QTRY_COMPARE_WITH_TIMEOUT(others->topLevelItemCount(), 2, 60000);
        QCOMPARE(others->topLevelItem(0)->text(3), QStringLiteral("5.8"));
        QCOMPARE(others->topLevelItem(1)->text(3), QStringLiteral("6"));
        QTRY_VERIFY_WITH_TIMEOUT(leftovers->isEnabled(), 60000);
        log.stop();
        const QStringList sent = log.statements();
        QVERIFY2(sent.isEmpty(), qPrintable("read on the window's thread: " + sent.join("; ")));
    }

    // What a clerk chooses in the windows that follow a list (a stock document, a tab or a search of the stock
    // statistics, a sale of the sales window, an order of the order list with its payments dialog open) is read on
    // the lists' own threads: while another session holds the tables they read, the window's thread answers and
    // nothing is sent on the window's connection; once they are let go, the rows and figures chosen come.
    void chosenOnTheListsThread_data()
    {
        QTest::addColumn<Chooser>("open");
        const QString stockTables = QStringLiteral("LOCK TABLES `stock_in` WRITE, `stock_in_item` WRITE, `stock_out` "
                                                   "WRITE, `stock_out_item` WRITE, `inventory` WRITE");
        // The stock statistics on the stock-in documents of the last month, or on the stock-out ones.
        const auto statistics = [stockTables](bool in) {
            Choice c;
            auto* w = new StaInventory;
            c.widget.reset(w);
            c.held = stockTables;
            c.lists = [w] { return QList<QAbstractItemView*> { w->view, w->viewExt }; };
            (in ? w->rbStockIn : w->rbStockOut)->click();
            return std::make_pair(std::move(c), w);
        };
        QTest::newRow("stock statistics: a stock-in document clicked") << Chooser([statistics] {
            auto [c, w] = statistics(true);
            c.choose = [w] { click(w->view, 1); };
            c.came = [w] {
                const QAbstractItemModel* lines = w->viewExt->model();
                return lines->rowCount() == 1 && w->leMoneyExt->text() == QStringLiteral("5.00")
                    && w->leQuantityExt->text() == QStringLiteral("2");
            };
            return std::move(c);
        });
        QTest::newRow("stock statistics: a stock-out document clicked") << Chooser([statistics] {
            auto [c, w] = statistics(false);
            c.choose = [w] { click(w->view, 2); };
            c.came = [w] {
                return w->viewExt->model()->rowCount() == 1 && w->leMoneyExt->text() == QStringLiteral("3.00")
                    && w->leQuantityExt->text() == QStringLiteral("3");
            };
            return std::move(c);
        });
        QTest::newRow("stock statistics: 出库 chosen") << Chooser([statistics] {
            auto [c, w] = statistics(true);
            c.choose = [w] { QTest::mouseClick(w->rbStockOut, Qt::LeftButton); };
            c.came = [w] {
                return w->currentMode() == StaInventory::StockOut && w->view->model() == w->basicTable()
                    && w->view->model()->rowCount() > 0 && w->lMoney->text() == QStringLiteral("12000.00元");
            };
            return std::move(c);
        });
        QTest::newRow("stock statistics: 当前库存 chosen") << Chooser([statistics] {
            auto [c, w] = statistics(true);
            c.choose = [w] { QTest::mouseClick(w->rbItem, Qt::LeftButton); };
            c.came = [w] {
                return w->currentMode() == StaInventory::CurrentStock && w->view->model() == w->basicTable()
                    && !w->lMoney->text().isEmpty() && w->lMoney->text() != QStringLiteral("6000.00元");
            };
            return std::move(c);
        });
        QTest::newRow("stock statistics: documents searched key by key") << Chooser([statistics] {
            auto [c, w] = statistics(true);
            c.choose = [w] { QTest::keyClicks(w->leKeywords, QStringLiteral("RK1")); };
            // RK1, RK10 to RK19 and RK100 to RK199.
            c.came = [w] { return w->lMoney->text() == QStringLiteral("1110.00元"); };
            return std::move(c);
        });
        QTest::newRow("stock statistics: lines searched") << Chooser([statistics] {
            auto [c, w] = statistics(false);
            c.choose = [w] {
                w->leKeywordExt->setText(QStringLiteral("料件"));
                QTest::mouseClick(w->pbSearchExt, Qt::LeftButton);
            };
            c.came = [w] {
                return w->viewExt->model()->rowCount() > 0 && w->leMoneyExt->text() == QStringLiteral("1800.00")
                    && w->leQuantityExt->text() == QStringLiteral("1800");
            };
            return std::move(c);
        });
        QTest::newRow("sales window: a sale clicked") << Chooser([] {
            Choice c;
            auto* w = new SaleWindow;
            c.widget.reset(w);
            c.held = QStringLiteral("LOCK TABLES `sale` WRITE, `sale_item` WRITE");
            SaleItemView* lines = w->itemPanel()->view;
            c.lists = [w, lines] { return QList<QAbstractItemView*> { w->list(), lines }; };
            auto wanted = std::make_shared<QString>();
            c.choose = [w, wanted] {
                SaleView* sales = w->list();
                *wanted = QStringLiteral("sold ") + sales->model()->index(1, 0).data().toString();
                click(sales, 1);
            };
            c.came = [lines, wanted] {
                return lines->model()->rowCount() == 1
                    && lines->model()->index(0, lines->lines()->fieldIndex(QStringLiteral("name"))).data() == *wanted;
            };
            return c;
        });
        QTest::newRow("payments dialog: an order chosen in the order list") << Chooser([] {
            Choice c;
            auto* orders = new OrderView;
            orders->filterByDate(QDate::currentDate());
            c.widget.reset(orders);
            c.held = QStringLiteral("LOCK TABLES `order` WRITE, `pay` WRITE");
            // Each order's own total, so that the one shown is the order chosen's.
            exec("UPDATE `order` SET `money_sum` = `id` + 0.25");
            PayDlg::attachTo(orders);
            c.lists = [orders] {
                QList<QAbstractItemView*> lists { orders };
                if (auto* dialog = orders->findChild<PayDlg*>())
                    lists << dialog->view;
                return lists;
            };
            auto wanted = std::make_shared<int>(-1);
            c.choose = [orders, wanted] {
                *wanted = orders->model()->index(1, 0).data().toInt();
                click(orders, 1);
            };
            c.came = [orders, wanted] {
                auto* dialog = orders->findChild<PayDlg*>();
                return dialog && dialog->orderId() == *wanted && dialog->view->model()->rowCount() == 1
                    && dialog->view->model()->index(0, PayModel::ColOrderId).data().toInt() == *wanted
                    && dialog->leMoneySum->text() == QString::number(*wanted + 0.25, 'f', 2);
            };
            return c;
        });
    }
    void chosenOnTheListsThread()
    {
        QFETCH(Chooser, open);
        Choice c = open();
        QVERIFY(shownWithItsLists(c));
        // The payments dialog opens on the order chosen first.
        if (auto* orders = qobject_cast<OrderView*>(c.widget.get())) {
            click(orders, 0);
            QTRY_VERIFY(orders->actionPay->isEnabled());
            orders->actionPay->trigger();
            QVERIFY(shownWithItsLists(c));
        }
        StatementLog log;
        {
            LockHolder hold;
            QVERIFY(hold.hold(c.held, -1, false));
            c.choose();
            bool turned = false;
            QTimer::singleShot(0, [&turned] { turned = true; });
            QTRY_VERIFY(turned);
            QVERIFY2(hold.holding(), "the window waited for the tables another session held");
        }
        QTRY_VERIFY_WITH_TIMEOUT(c.came(), 60000);
        for (QAbstractItemView* list : c.lists())
            QVERIFY(settle(list));
        log.stop();
        const QStringList sent = log.statements();
        QVERIFY2(sent.isEmpty(), qPrintable("read on the window's thread: " + sent.join("; ")));
    }

    void nothingOnTheWindowsThread()
    {
        QFETCH(Opener, open);
        Window w = open();
        QVERIFY(w.view);
        QAbstractScrollArea* view = w.view;
        auto* items = qobject_cast<QAbstractItemView*>(view);
        // What the window read while it was made is in before it shows.
        QVERIFY(settle(view));
        const auto none = [](const char* step, const QStringList& sent) {
            return sent.isEmpty() ? QString()
                                  : QStringLiteral("%1 read on the window's thread: %2")
                                        .arg(QLatin1String(step), sent.join(QStringLiteral("; ")));
        };
        QString found = none("shown", sentWhile(view, [&] {
            w.widget->resize(900, 600);
            w.widget->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.widget.get()));
        }));
        QVERIFY2(found.isEmpty(), qPrintable(found));
        found = none("searched", sentWhile(view, w.search));
        QVERIFY2(found.isEmpty(), qPrintable(found));
        found = none("set to all", sentWhile(view, w.all));
        QVERIFY2(found.isEmpty(), qPrintable(found));
        QVERIFY(!items || items->model()->rowCount() > 0);
        bool atEnd = false;
        found = none("scrolled to its end", sentWhile(view, [&] { atEnd = scrollToEnd(view); }));
        QVERIFY2(found.isEmpty(), qPrintable(found));
        QVERIFY2(atEnd, "the list never reached its end");
    }
};

QTEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
