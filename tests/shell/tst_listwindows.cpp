#include "customerview.h"
#include "designview.h"
#include "globalparam.h"
#include "inventoryleftview.h"
#include "listpages.h"
#include "makelogdlg.h"
#include "makelogview.h"
#include "messageview.h"
#include "orderitemview.h"
#include "orderview.h"
#include "outitemview.h"
#include "rowtest.h"
#include "saleview.h"
#include "screenview.h"
#include "stadelivery.h"
#include "stamake.h"
#include "stamakesearchpanel.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "stapay.h"
#include "statementlog.h"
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
#include <QScrollBar>
#include <QToolButton>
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
        auto* items = qobject_cast<QAbstractItemView*>(view);
        const QAbstractItemModel* list = items
            ? ListPages::listOf(items)
            : view->findChild<QAbstractItemModel*>(QString(), Qt::FindDirectChildrenOnly);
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
                     "CONCAT('CK', `seq`), CURDATE() - INTERVAL (`seq` MOD 3) DAY, 10, '张三', '加工出库', '' "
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
                v, v, [v, turned] { v->nextPage(); turned(); }, [v, turned] { v->showCurrentPage(); turned(); });
        });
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
