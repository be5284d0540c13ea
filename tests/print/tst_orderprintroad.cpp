#include "localsetting.h"
#include "orderitemservice.h"
#include "ordermodel.h"
#include "orderprintroad.h"
#include "orderview.h"
#include "printtest.h"
#include "printwizard.h"
#include "reportselectpanel.h"
#include "reportview.h"
#include "reportwindow.h"
#include "reportwizard.h"
#include "usermodel.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

using namespace PrintTest;

namespace {
// A report window that records what the order list hands it.
class RecordingReport : public ReportWizard {
public:
    using ReportWizard::ReportWizard;
    QMap<QString, QAbstractItemModel*> models;
    QMap<QString, QString> parameters;
    QString faxNumber;
    int renders = 0;
    void addItemModel(QAbstractItemModel* model, const QString& name) override { models.insert(name, model); }
    void setFaxNumber(const QString& number) override { faxNumber = number; }
    void clearParameters() override { parameters.clear(); }
    void addParameter(const QString& name, const QString& value) override { parameters.insert(name, value); }
    using ReportWizard::addParameter;
    void renderReport() override { ++renders; }
};

QStringList rowTexts(QAbstractItemModel* model, int row)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->index(row, c).data().toString();
    return out;
}
}

class TestOrderPrintRoad : public QObject {
    Q_OBJECT
    EntryLines lines;
    QList<RecordingReport*> made;

    static void select(OrderView& view, const QList<int>& rows, int current)
    {
        view.selectionModel()->clearSelection();
        for (int row : rows)
            view.selectionModel()->select(
                view.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->setCurrentIndex(view.model()->index(current, 1), QItemSelectionModel::NoUpdate);
    }
    static OrderPrintRoad* roadOf(OrderView& view) { return static_cast<OrderPrintRoad*>(view.printing()); }
    // Runs a command of the list that takes the report road and waits for the order statements of the run;
    // atEnd runs as they end, right after the report window was asked to render.
    static void prepared(OrderView& view, const std::function<void()>& command, const std::function<void()>& atEnd = {})
    {
        bool ended = false;
        const QMetaObject::Connection c
            = connect(roadOf(view), &OrderPrintRoad::preparationFinished, roadOf(view), [&] {
                  ended = true;
                  if (atEnd)
                      atEnd();
              });
        command();
        QVERIFY(QTest::qWaitFor([&] { return ended; }, 120000));
        disconnect(c);
    }
    static int rowOf(OrderView& view, int id)
    {
        for (int row = 0; row < view.model()->rowCount(); ++row)
            if (view.model()->index(row, OrderModel::ColId).data().toInt() == id)
                return row;
        return -1;
    }
    // On the report road, one order with lines "门0", "门1", ... of one cutting-list row with two pieces each,
    // shown in the list and selected; its id.
    static int orderWithLines(OrderView& view, int lines)
    {
        LocalSetting::setValue("report_system", QString("true"));
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲");
        for (int i = 0; i < lines; ++i)
            addRow(addLine(a, QString("门%1").arg(i)), "板", "1200", 2);
        view.filterByDate(QDate(2026, 3, 1));
        if (!TestSupport::waitForList(view.model()))
            return -1;
        select(view, { rowOf(view, a) }, rowOf(view, a));
        return a;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        OrderItemService::install(&lines);
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        OrderView::Hooks hooks = OrderView::hooks();
        hooks.createPrinting = [](OrderView* list) -> OrderPrinting* { return new OrderPrintRoad(list); };
        OrderView::setHooks(hooks);
        QVERIFY(QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn").open());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearAll();
        TestSupport::exec("DELETE FROM `out_item_label`");
        LocalSetting::setValue("report_system", QString("false"));
        made.clear();
        ReportWizard::setFactory([this](const QString&, QWidget* parent) {
            auto* r = new RecordingReport(parent);
            made << r;
            return r;
        });
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void consoleRoad()
    {
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲");
        const int b = addOrder("B", "甲");
        const int lineA = addLine(a, "门");
        OrderView view;
        view.filterByDate(QDate(2026, 3, 1));
        QVERIFY(TestSupport::waitForList(view.model()));
        QVERIFY(view.actionPrint->isEnabled());
        auto* road = static_cast<OrderPrintRoad*>(view.printing());
        // Before the console was opened, showing its report opens nothing.
        view.showPrintReport();
        QVERIFY(!road->printWizard());
        select(view, { rowOf(view, a), rowOf(view, b) }, rowOf(view, a));
        view.report();
        QVERIFY(road->printWizard());
        // Once open, it renders the form now checked.
        road->printWizard()->rbWorkTag->setChecked(true);
        view.showPrintReport();
        QCOMPARE(road->printWizard()->reportType, int(PrintForms::WorkTag));
        road->printWizard()->rbWorkForm->setChecked(true);
        view.showPrintReport();
        QCOMPARE(road->printWizard()->reportType, int(PrintForms::WorkForm));
        QCOMPARE(road->printWizard()->orderIds(), (QList<int> { a, b }));
        QVERIFY(road->printWizard()->view->currentHtml().contains("门"));
        QVERIFY(made.isEmpty());

        view.printByOrderItems({ lineA });
        QCOMPARE(road->printWizard()->orderItemIds(), QList<int> { lineA });
        // Opening the console hands it the selection and forgets the lines.
        select(view, { rowOf(view, b) }, rowOf(view, b));
        view.openPrintWizard();
        QCOMPARE(road->printWizard()->orderIds(), QList<int> { b });
        QVERIFY(road->printWizard()->orderItemIds().isEmpty());
        select(view, { rowOf(view, a), rowOf(view, b) }, rowOf(view, a));
        view.openPrintWizard();

        // Nothing selected: said, and the console keeps what it had.
        view.selectionModel()->clearSelection();
        DialogAnswer::pressDefault();
        view.report();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择需要打印的订单"));
        QCOMPARE(road->printWizard()->orderIds(), (QList<int> { a, b }));

        QSignalSpy changed(&view, &OrderView::printLogChanged);
        road->printWizard()->close();
        QCOMPARE(changed.count(), 1);
    }

    // A cutting-list row with an absurd count gets no labels, and the report says so before it runs.
    void absurdPieceCountIsSaid()
    {
        LocalSetting::setValue("report_system", QString("true"));
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲");
        const int line = addLine(a, "门");
        addRow(line, "板", "1200", 2);
        addRow(line, "玻璃", "600", 2000000);
        OrderView view;
        view.filterByDate(QDate(2026, 3, 1));
        QVERIFY(TestSupport::waitForList(view.model()));
        select(view, { rowOf(view, a) }, rowOf(view, a));
        // The preparation ends before its progress dialog's delay: nothing of it may come up over the notice.
        QStringList pending { "not looked at" };
        DialogAnswer::handleNext<QDialog>([&](QDialog* box) {
            pending = TestSupport::pendingProgressDialogs();
            QVERIFY(TestSupport::clickButton(box, "确定"));
        });
        prepared(view, [&] { view.report(); });
        QCOMPARE(DialogAnswer::lastText(), QString("玻璃 600 的数量2000000超过1000,没有生成标签"));
        QCOMPARE(pending, QStringList());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label`").toInt(), 2);
        QCOMPARE(made.size(), 1);
    }

    void reportRoad()
    {
        LocalSetting::setValue("report_system", QString("true"));
        insert("INSERT INTO `manufacturer` (`name`) VALUES ('本厂')", {});
        addCustomer("甲", "1", "0571-1");
        addCustomer("乙", "2", "010-2");
        const int a = addOrder("A", "甲");
        const int b = addOrder("B", "甲");
        const int c = addOrder("C", "乙");
        insert(
            "INSERT INTO `ext_cost` (`order_id`, `name`, `money`, `reason`) VALUES (?, '运费', 1500000, '远')", { a });
        const int a1 = insert("INSERT INTO `order_item` (`order_id`, `name`, `code`, `price`, `quantity`, `money`, "
                              "`order_code`, `customer`) VALUES (?, '门', 'M1', 12.5, 3, 37.5, 'A', '甲')",
            { a })
                           .toInt();
        addRow(a1, "板", "1200", 2);
        addRow(a1, "锁", "", 5);
        addRow(a1, "框", "800", 1, 0);
        const int a2 = addLine(a, "窗");
        const int b1 = addLine(b, "门b");
        OrderView view;
        view.filterByDate(QDate(2026, 3, 1));
        QVERIFY(TestSupport::waitForList(view.model()));
        // The current row is an order outside the selection: the parameters still describe the printed orders.
        select(view, { rowOf(view, a), rowOf(view, b) }, rowOf(view, c));
        prepared(view, [&] { view.report(); });
        QCOMPARE(made.size(), 1);
        RecordingReport* report = made.first();
        QCOMPARE(report->renders, 1);
        QCOMPARE(report->parameters.value("changjia"), QString("本厂"));
        QCOMPARE(report->parameters.value("ids"), QString("%1,%2").arg(a).arg(b));
        QCOMPARE(report->parameters.value("orderId"), QString::number(a));
        QCOMPARE(report->parameters.value("KeHu"), QString("甲"));
        QCOMPARE(report->parameters.value("ChuanZhen"), QString("0571-1"));
        QCOMPARE(report->faxNumber, QString("0571-1"));
        QCOMPARE(report->parameters.value("pdtIds"), QString("%1,%2,%3").arg(a1).arg(a2).arg(b1));
        QAbstractItemModel* items = report->models.value("allItemModel");
        QCOMPARE(items->rowCount(), 3);
        const QStringList first = rowTexts(items, 0);
        QCOMPARE(first.mid(14, 3), (QStringList { "12.50", "3", "37.50" }));
        QCOMPARE(first.mid(20, 3), (QStringList { "1200(2)", "5", "800(1)" }));
        QAbstractItemModel* costs = report->models.value("fujiafeiyong");
        QCOMPARE(costs->rowCount(), 2);
        QCOMPARE(rowTexts(costs, 0).mid(0, 2), (QStringList { "A", "1500000.00" }));
        // The list's fillers rebuild the registered models, in the order given.
        QCOMPARE(view.fillItemModel({ b1, a1 }), items);
        QCOMPARE(items->rowCount(), 2);
        QCOMPARE(rowTexts(items, 0).at(0), QString("门b"));
        QCOMPARE(rowTexts(items, 1).mid(20, 3), (QStringList { "1200(2)", "5", "800(1)" }));
        view.fillExtCostModel({ b, a });
        QCOMPARE(costs->rowCount(), 2);
        QCOMPARE(rowTexts(costs, 0).mid(0, 2), (QStringList { "B", "0.00" }));
        QCOMPARE(rowTexts(costs, 1), (QStringList { "A", "1500000.00", "远;\n" }));
        // Piece labels: one per piece of a row with an area, written anew at each run.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label`").toInt(), 2 + 5);
        prepared(view, [&] { view.report(); });
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label`").toInt(), 2 + 5);
        QCOMPARE(made.size(), 1);

        prepared(view, [&] { view.printByOrderItems({ b1, a1 }); });
        QCOMPARE(report->parameters.value("pdtIds"), QString("%1,%2").arg(b1).arg(a1));
        QCOMPARE(report->parameters.value("ids"), QString("%1,%2").arg(a).arg(b));
        emit report->printed("标签");
        emit report->printed("标签");
        QCOMPARE(
            scalar(QString("SELECT CONCAT(`last_print_type`, ':', `print_count`) FROM `order_item` WHERE `id` = %1")
                       .arg(a1))
                .toString(),
            QString("标签:2"));
        QVERIFY(scalar(QString("SELECT `last_print_type` FROM `order_item` WHERE `id` = %1").arg(a2)).isNull());

        // Switching to the console and back.
        auto* road = static_cast<OrderPrintRoad*>(view.printing());
        emit report->sSwitch();
        QVERIFY(report->isHidden());
        QVERIFY(road->printWizard() && road->printWizard()->isVisible());
        prepared(view, [&] { emit road->printWizard()->sSwitch(); });
        QVERIFY(road->printWizard()->isHidden());
        QCOMPARE(report->parameters.value("pdtIds"), QString("%1,%2,%3").arg(a1).arg(a2).arg(b1));

        view.selectionModel()->clearSelection();
        DialogAnswer::pressDefault();
        view.report();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择要打印的行"));
    }

    // The order statements of a report run go in slices: while the lines are read (each held 40 ms of the
    // thread's processor time by the hook, ten of them), a timer on the window's thread never waits 0.2 s of
    // that thread's time, and the run reaches the report window whole.
    void orderStatementsLeaveTheWindowAnswering()
    {
        OrderView view;
        const int a = orderWithLines(view, 10);
        int lines = 0;
        roadOf(view)->setLineHook([&](int) {
            ++lines;
            BusyMeter::work(40);
        });
        BusyMeter meter;
        prepared(view, [&] { view.report(); });
        QCOMPARE(lines, 10);
        QVERIFY(meter.ticks > 0);
        QVERIFY2(meter.longest < 200, qPrintable(QString::number(meter.longest)));
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first()->renders, 1);
        QCOMPARE(made.first()->parameters.value("ids"), QString::number(a));
        QCOMPARE(made.first()->models.value("allItemModel")->rowCount(), 10);
        QCOMPARE(rowTexts(made.first()->models.value("allItemModel"), 9).first(), QString("门9"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label`").toInt(), 10 * 2);
    }

    // 停止 pressed while the lines are read (the hook waits at the first line until the click is made) ends
    // the run: no later line is read, no label renewed, nothing handed to the report window, and it says so.
    // A modal dialog opened meanwhile does not hold the statements: they end while it is open.
    void orderStatementsStopOrGoOnBesideADialog_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("停止") << true;
        QTest::newRow("dialog") << false;
    }
    void orderStatementsStopOrGoOnBesideADialog()
    {
        QFETCH(bool, stop);
        OrderView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        orderWithLines(view, 3);
        int lines = 0;
        bool clicked = false;
        roadOf(view)->setLineHook([&](int) {
            if (++lines > 1)
                return;
            if (!stop) {
                QMetaObject::invokeMethod(
                    &view,
                    [&] {
                        QDialog other(&view);
                        other.setWindowTitle("设置");
                        other.exec();
                    },
                    Qt::QueuedConnection);
                return;
            }
            clicked = clickStop(&view);
        });
        bool endedWhileOpen = false;
        if (!stop)
            DialogAnswer::handleNext<QDialog>([&](QDialog* other) {
                QVERIFY(other->windowTitle() == "设置");
                endedWhileOpen = QTest::qWaitFor([&] { return !roadOf(view)->isPreparing(); }, 120000);
                endedWhileOpen = endedWhileOpen && other->isVisible();
                other->accept();
            });
        prepared(view, [&] { view.report(); });
        QVERIFY(DialogAnswer::settled());
        if (stop) {
            QVERIFY(clicked);
            QCOMPARE(DialogAnswer::lastText(), QString("报表已停止"));
            QCOMPARE(lines, 1);
            QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label`").toInt(), 0);
            QCOMPARE(made.first()->renders, 0);
            QVERIFY(made.first()->isHidden());
            QVERIFY(made.first()->parameters.isEmpty());
        } else {
            QVERIFY(endedWhileOpen);
            QCOMPARE(lines, 3);
            QCOMPARE(made.first()->renders, 1);
        }
        QVERIFY(!view.findChild<QProgressDialog*>() || !view.findChild<QProgressDialog*>()->isVisible());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Asked again while the lines of a run are read (the hook asks at the first line), the run is dropped without
    // a word: its end is not taken for the end of the run asked for last, which ends once and hands over its rows.
    void askedAgainWhileReading()
    {
        // No dialog is expected: one that comes is a failure and is closed.
        DialogScript dialogs;
        OrderView view;
        orderWithLines(view, 3);
        int lines = 0;
        roadOf(view)->setLineHook([&](int) {
            if (++lines == 1)
                view.report();
        });
        int ended = 0;
        connect(roadOf(view), &OrderPrintRoad::preparationFinished, roadOf(view), [&] { ++ended; });
        view.report();
        QTRY_VERIFY_WITH_TIMEOUT(ended > 0 && !roadOf(view)->isPreparing(), 120000);
        QCOMPARE(dialogs.unexpected(), 0);
        QCOMPARE(ended, 1);
        QCOMPARE(lines, 1 + 3);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first()->renders, 1);
        QCOMPARE(made.first()->models.value("allItemModel")->rowCount(), 3);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // The real report window on the road: the order list's parameters reach the template, and the print
    // log follows a print that really happened, never a cancelled one.
    void reportWindowEndToEnd()
    {
        LocalSetting::setValue("report_system", QString("true"));
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        addCustomer("甲", "1", "0571-1");
        const int a = addOrder("A", "甲");
        const int a1 = addLine(a, "木门");
        OrderView view;
        view.filterByDate(QDate(2026, 3, 1));
        QVERIFY(TestSupport::waitForList(view.model()));
        select(view, { rowOf(view, a) }, rowOf(view, a));
        prepared(view, [&] { view.report(); });
        auto* road = static_cast<OrderPrintRoad*>(view.printing());
        auto* window = qobject_cast<ReportWindow*>(road->reportWizard());
        QVERIFY(window);
        QCOMPARE(window->currentFaxNumber(), QString("0571-1"));
        QVERIFY(window->selectPanel()->list->selectReport("std"));
        window->selectPanel()->list->doSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!window->engine().isRunning(), 120000);
        QVERIFY(window->engine().output());
        QVERIFY(window->engine().output()->plainText().contains("木门"));
        QVERIFY(window->engine().output()->plainText().contains("客户: 甲"));

        DialogAnswer::handleNext<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
        window->printReport();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(scalar(QString("SELECT `last_print_type` FROM `order_item` WHERE `id` = %1").arg(a1)).isNull());

        QTemporaryDir dir;
        DialogAnswer::handleNext<QPrintDialog>([&](QPrintDialog* d) {
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(dir.filePath("p.pdf"));
            d->done(QDialog::Accepted);
        });
        window->printReport();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(
            scalar(QString("SELECT CONCAT(`last_print_type`, ':', `print_count`) FROM `order_item` WHERE `id` = %1")
                       .arg(a1))
                .toString(),
            QString("std:1"));
    }

    // A report run again keeps the pages on screen readable while it runs: the window is shown and painted
    // as soon as the run has started, and the engine has already dropped the pages the preview shows.
    void previewPaintedWhileTheReportRunsAgain_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("关闭 then 打印 again") << "print";
        QTest::newRow("变换格式 twice") << "switch";
        QTest::newRow("template clicked again") << "template";
    }
    void previewPaintedWhileTheReportRunsAgain()
    {
        QFETCH(QString, road);
        LocalSetting::setValue("report_system", QString("true"));
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲");
        addLine(a, "木门");
        OrderView view;
        view.show();
        view.filterByDate(QDate(2026, 3, 1));
        QVERIFY(TestSupport::waitForList(view.model()));
        select(view, { rowOf(view, a) }, rowOf(view, a));
        prepared(view, [&] { view.report(); });
        auto* printRoad = static_cast<OrderPrintRoad*>(view.printing());
        auto* window = qobject_cast<ReportWindow*>(printRoad->reportWizard());
        QVERIFY(window);
        QVERIFY(window->selectPanel()->list->selectReport("std"));
        window->selectPanel()->list->doSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!window->engine().isRunning(), 120000);
        QVERIFY(window->preview->output());
        if (road == "print")
            window->close();
        else if (road == "switch")
            emit window->sSwitch();

        // The run goes on off the window's thread: the window is back and paints the last pages meanwhile.
        bool running = false;
        bool dropped = false;
        bool visible = false;
        QString shown;
        const auto started = [&] {
            running = window->engine().isRunning();
            dropped = !window->engine().output();
            visible = window->isVisible();
            window->preview->grab(QRect(0, 0, window->preview->width(), qMin(window->preview->height(), 1200)));
            shown = window->preview->output() ? window->preview->output()->plainText() : QString();
        };
        if (road == "print")
            prepared(
                view, [&] { view.report(); }, started);
        else if (road == "switch")
            prepared(
                view, [&] { emit printRoad->printWizard()->sSwitch(); }, started);
        else {
            window->selectPanel()->list->doSelected();
            started();
        }
        QVERIFY(running);
        QVERIFY(dropped);
        QVERIFY(visible);
        QVERIFY(shown.contains("木门"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->engine().isRunning(), 120000);
        QVERIFY(window->engine().output());
        QCOMPARE(window->preview->output(), window->engine().output());
        QVERIFY(window->preview->output()->plainText().contains("木门"));
    }

    // Another template picked while the first one runs: the last one picked is what shows, and the run it
    // dropped says nothing.
    void templatePickedWhileAReportRuns()
    {
        LocalSetting::setValue("report_system", QString("true"));
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲");
        addRow(addLine(a, "木门"), "板", "1200", 2);
        OrderView view;
        view.show();
        view.filterByDate(QDate(2026, 3, 1));
        QVERIFY(TestSupport::waitForList(view.model()));
        select(view, { rowOf(view, a) }, rowOf(view, a));
        prepared(view, [&] { view.report(); });
        auto* window = qobject_cast<ReportWindow*>(static_cast<OrderPrintRoad*>(view.printing())->reportWizard());
        QVERIFY(window);
        QVERIFY(window->selectPanel()->list->selectReport("std"));
        window->selectPanel()->list->doSelected();
        QVERIFY(window->engine().isRunning());
        QVERIFY(window->selectPanel()->list->selectReport("label"));
        window->selectPanel()->list->doSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!window->engine().isRunning(), 120000);
        QVERIFY(DialogAnswer::settled());
        QVERIFY(window->currentReportFile().endsWith("/label.xml"));
        QVERIFY2(window->engine().output(), qPrintable(window->engine().lastErrorMsg()));
        QCOMPARE(qRound(window->engine().output()->pageLayout().fullRect(QPageLayout::Millimeter).width()), 80);
        QVERIFY(window->engine().output()->plainText().contains("板"));
        QCOMPARE(window->preview->output(), window->engine().output());
    }

    void withoutReportWindowTheConsolePrints()
    {
        LocalSetting::setValue("report_system", QString("true"));
        ReportWizard::setFactory({});
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲");
        OrderView view;
        view.filterByDate(QDate(2026, 3, 1));
        QVERIFY(TestSupport::waitForList(view.model()));
        select(view, { rowOf(view, a) }, rowOf(view, a));
        view.report();
        auto* road = static_cast<OrderPrintRoad*>(view.printing());
        QVERIFY(road->printWizard() && road->printWizard()->isVisible());
        QVERIFY(!road->printWizard()->pbSwitch->isEnabled());
    }
};

int main(int argc, char** argv)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestOrderPrintRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_orderprintroad.moc"
