#include "datawatcher.h"
#include "datawindow.h"
#include "dbconfig.h"
#include "mysplashscreen.h"
#include "programdir.h"
#include "screendelegate.h"
#include "screenmainwindow.h"
#include "screenmodel.h"
#include "screentables.h"
#include "screentest.h"
#include "screenview.h"
#include "screenxheaderview.h"
#include "testsupport.h"
#include "xinfodlg.h"
#include "xsqltabelmodel.h"

#include <QCompleter>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringListModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace RowTest;
using namespace ScreenTest;
using workshop::ScreenModel;

namespace {

// Stands between the screen program and the database server, on a thread of its own: closed, the server
// cannot be reached and every connection through it breaks; open again, it can be reached again.
class Relay : public QObject {
    Q_OBJECT
public:
    Relay(int listenPort, int targetPort)
        : listenPort(listenPort)
        , targetPort(targetPort)
        , server(new QTcpServer(this))
    {
        connect(server, &QTcpServer::newConnection, this, &Relay::accept);
    }

public slots:
    bool open() { return server->isListening() || server->listen(QHostAddress::LocalHost, quint16(listenPort)); }
    void close()
    {
        server->close();
        for (QTcpSocket* s : findChildren<QTcpSocket*>()) {
            s->abort();
            s->deleteLater();
        }
    }

private slots:
    void accept()
    {
        while (QTcpSocket* client = server->nextPendingConnection()) {
            client->setParent(this);
            auto* upstream = new QTcpSocket(this);
            connect(client, &QTcpSocket::readyRead, upstream, [=] { upstream->write(client->readAll()); });
            connect(upstream, &QTcpSocket::readyRead, client, [=] { client->write(upstream->readAll()); });
            connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            upstream->connectToHost(QHostAddress::LocalHost, quint16(targetPort));
        }
    }

private:
    int listenPort;
    int targetPort;
    QTcpServer* server;
};

} // namespace

// The window of the workshop screen program: its first page, its page label and tool buttons, the step
// icons it paints, renaming a watched step, and a database that cannot be reached.
class TestScreenWindow : public QObject {
    Q_OBJECT

private:
    QThread relayThread;
    Relay* relay = nullptr;
    int relayPort = 0;

    // The connection settings of the program folder point at the relay.
    void settingsThroughRelay()
    {
        DbConfig config = TestSupport::testDbConfig();
        config.ip = QStringLiteral("127.0.0.1");
        config.port = relayPort;
        QVERIFY(config.save());
    }
    void setRelayOpen(bool on)
    {
        if (on) {
            bool ok = false;
            QMetaObject::invokeMethod(relay, "open", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok));
            QVERIFY(ok);
        } else {
            QMetaObject::invokeMethod(relay, "close", Qt::BlockingQueuedConnection);
        }
    }
    // The default connection straight to the test database, as the fixture made it.
    static bool directConnection()
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        db.close();
        db.setHostName(TestDb::host());
        db.setPort(TestDb::port());
        return db.open();
    }
    static QAction* action(const workshop::MainWindow& w, const char* name)
    {
        return w.findChild<QAction*>(QLatin1String(name));
    }
    static QString label(const workshop::MainWindow& w) { return w.pageInfo()->text(); }
    static int firstItem(const workshop::MainWindow& w)
    {
        return w.view()->model()->index(0, ScreenModel::ColOrderItemId).data().toInt();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        relayPort = TestSupport::freePort();
        relay = new Relay(relayPort, TestDb::port());
        relay->moveToThread(&relayThread);
        connect(&relayThread, &QThread::finished, relay, &QObject::deleteLater);
        relayThread.start();
        setRelayOpen(true);
        settingsThroughRelay();
    }
    void cleanupTestCase()
    {
        directConnection();
        relayThread.quit();
        relayThread.wait();
        TestDb::tearDown();
    }
    void init()
    {
        setRelayOpen(true);
        QVERIFY(directConnection());
        QVERIFY(clearProduction());
        QVERIFY(exec("DELETE FROM `screen_param`"));
        QVERIFY(exec("DELETE FROM `screen_label`"));
        QVERIFY(workshop::createScreenTables());
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void startsOnTheFirstPage()
    {
        const QList<int> ids = addItemsInProduction(40);
        // Rows an earlier run left in the old page table are not what the screen shows.
        QVERIFY(exec("INSERT INTO `screen` (`order_item_id`, `order_code`) VALUES (7, '旧的')"));
        workshop::MainWindow window;
        QVERIFY(turned(*window.view()));
        QCOMPARE(label(window), QString("总页数:3  当前页:1"));
        QCOMPARE(window.view()->model()->rowCount(), 18);
        QCOMPARE(firstItem(window), ids.last());
        QVERIFY(window.findChild<QLabel*>("lConnection")->isHidden());
        QCOMPARE(window.statusBar()->currentMessage(), QString("表头点击右键可以更改需要观察的加工环节"));
        QVERIFY(!action(window, "aSetting")->isVisible());
        QVERIFY(!action(window, "aColor")->isVisible());
        QVERIFY(window.windowTitle().endsWith("  V1.0"));
        // The page turns every 6 seconds.
        QCOMPARE(window.view()->playTimer()->interval(), 6000);
        QVERIFY(window.view()->playTimer()->isActive());
        // The step columns are the watched steps, in order.
        QStringList captions;
        for (int c = ScreenModel::ColExt1; c <= ScreenModel::ColExt9; ++c)
            captions << window.view()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({ "打款", "下单", "打包", "发货", "玻璃1", "组装", "锯板", "玻璃", "下料" }));
        QVERIFY(window.view()->isColumnHidden(ScreenModel::ColId));
        QVERIFY(window.view()->isColumnHidden(ScreenModel::ColOrderItemId));
        QCOMPARE(window.view()->columnWidth(ScreenModel::ColExt1), 50);
    }

    void pagesTurnByHandAndByTimer()
    {
        addItemsInProduction(40);
        workshop::MainWindow window;
        QVERIFY(turned(*window.view()));
        action(window, "aNext")->trigger();
        QVERIFY(turned(*window.view()));
        QCOMPARE(label(window), QString("总页数:3  当前页:2"));
        action(window, "aPrev")->trigger();
        QVERIFY(turned(*window.view()));
        QCOMPARE(label(window), QString("总页数:3  当前页:1"));
        // The timer turns forward.
        window.view()->renderScreen();
        QVERIFY(turned(*window.view()));
        QCOMPARE(label(window), QString("总页数:3  当前页:2"));
        // "停止滚动" stops the turning; the page buttons still turn.
        action(window, "aStop")->trigger();
        QVERIFY(action(window, "aStop")->isChecked());
        QVERIFY(!window.view()->playTimer()->isActive());
        action(window, "aNext")->trigger();
        QVERIFY(turned(*window.view()));
        QCOMPARE(label(window), QString("总页数:3  当前页:3"));
        // "自动滚动" while stopped restarts the timer, but "停止滚动" stays checked and wins.
        action(window, "aPlay")->trigger();
        QVERIFY(window.view()->playTimer()->isActive());
        QVERIFY(action(window, "aStop")->isChecked());
        QVERIFY(!action(window, "aPlay")->isChecked());
        action(window, "aStop")->trigger();
        QVERIFY(!action(window, "aStop")->isChecked());
        QVERIFY(!window.view()->playTimer()->isActive());
        action(window, "aPlay")->trigger();
        QVERIFY(action(window, "aPlay")->isChecked());
        QVERIFY(window.view()->playTimer()->isActive());
        QCOMPARE(window.view()->playTimer()->interval(), 6000);
    }

    void fullScreenAndEscape()
    {
        workshop::MainWindow window;
        QVERIFY(turned(*window.view()));
        window.showMaximized();
        action(window, "aFullScreen")->trigger();
        QVERIFY(window.isFullScreen());
        QVERIFY(window.findChild<QMenuBar*>("menuBarMain")->isHidden());
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isFullScreen());
        QVERIFY(!window.findChild<QMenuBar*>("menuBarMain")->isHidden());
        QVERIFY(action(window, "aFullScreen")->isChecked());
    }

    void stepCellsPaintTheirIcons()
    {
        const int item = addItem("DD-图标");
        addStep(item, "打款", QDateTime(QDate(2011, 5, 3), QTime(14, 20)));
        addStep(item, "下单");
        workshop::MainWindow window;
        QVERIFY(turned(*window.view()));
        window.resize(1200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        workshop::ScreenView* view = window.view();
        view->clearSelection();
        view->setCurrentIndex(QModelIndex());
        // Painting the page and its headers reads nothing from the database.
        const qlonglong before = questions();
        const QImage image = view->viewport()->grab().toImage();
        const QImage header = view->horizontalHeader()->grab().toImage();
        QCOMPARE(questions() - before, 1LL);
        QVERIFY(!header.isNull());
        auto sample = [&](int column) {
            const QRect cell = view->visualRect(view->model()->index(0, column));
            const QRect icon = cell.adjusted(13, 5, -13, -5);
            // Left of the icon's middle: the round face of the icon, not its white sign.
            return image.pixelColor(icon.left() + icon.width() / 6, icon.center().y());
        };
        const QColor finished = sample(ScreenModel::ColExt1);
        const QColor open = sample(ScreenModel::ColExt1 + 1);
        const QColor none = sample(ScreenModel::ColExt1 + 3);
        QVERIFY2(finished.green() > finished.red() + 60, qPrintable(finished.name()));
        QVERIFY2(open.red() > 180 && open.blue() < 100, qPrintable(open.name()));
        QCOMPARE(none, view->palette().color(QPalette::Base));
        QCOMPARE(workshop::ScreenDelegate::iconOf(QVariant()), QString(":/images/question.png"));
    }

    // Any cell the view shows opens a line edit (double click or the edit key) that offers the other
    // texts of its column; what is typed stays in the page, across rows and refreshes, until the next
    // turn builds the page again.
    void cellsAreEditedUntilTheNextTurn()
    {
        for (const char* product : { "平开窗", "推拉门", "平开窗", "折叠门" }) {
            const int item = addItem("DD-编辑", product);
            addStep(item, "下料");
        }
        workshop::ScreenView view;
        view.resize(1200, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showCurrentPage();
        QVERIFY(turned(view));
        QAbstractItemModel* model = view.model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(view.editTriggers(), QTableView().editTriggers());
        // A closed editor is deleted later: the open one is the one shown.
        auto openEditor = [&view]() -> QLineEdit* {
            for (QLineEdit* line : view.viewport()->findChildren<QLineEdit*>())
                if (line->isVisible())
                    return line;
            return nullptr;
        };

        const QModelIndex product = model->index(0, ScreenModel::ColProduct);
        QCOMPARE(product.data().toString(), QString("折叠门"));
        const QPoint at = view.visualRect(product).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        QLineEdit* editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("折叠门"));
        auto* offered = qobject_cast<QStringListModel*>(editor->completer()->model());
        QVERIFY(offered);
        QCOMPARE(offered->stringList(), QStringList({ "平开窗", "推拉门" }));
        // Typed over the selected text (key clicks carry Latin letters only).
        editor->selectAll();
        editor->insert("铝合金窗");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!openEditor());
        QCOMPARE(product.data().toString(), QString("铝合金窗"));

        // The note of another row, through the edit key.
        const QModelIndex note = model->index(2, ScreenModel::ColNote);
        view.setCurrentIndex(note);
        QTest::keyClick(&view, Qt::Key_F2);
        editor = openEditor();
        QVERIFY(editor);
        QVERIFY(editor->text().isEmpty());
        editor->insert("加急");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!openEditor());
        view.setCurrentIndex(model->index(3, ScreenModel::ColCustomer));
        view.refresh();
        QCOMPARE(model->index(0, ScreenModel::ColProduct).data().toString(), QString("铝合金窗"));
        QCOMPARE(model->index(2, ScreenModel::ColNote).data().toString(), QString("加急"));

        // The one page turns into itself: built again, the edits are gone.
        view.nextPage();
        QVERIFY(turned(view));
        QCOMPARE(model->index(0, ScreenModel::ColProduct).data().toString(), QString("折叠门"));
        QVERIFY(model->index(2, ScreenModel::ColNote).data().isNull());
    }

    void renamingAColumnChangesTheWatchedStep()
    {
        const int item = addItem("DD-改名");
        addStep(item, "质检", QDateTime(QDate(2012, 1, 2), QTime(3, 4)));
        addStep(item, "玻璃1");
        workshop::MainWindow window;
        QVERIFY(turned(*window.view()));
        window.resize(1200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int column = ScreenModel::ColExt1 + 4;
        QCOMPARE(window.view()->model()->index(0, column).data().toString(), QString());
        auto* header = window.view()->header();
        header->setMenuPoint(QPoint(header->sectionViewportPosition(column) + 5, 5));
        QSignalSpy renamed(window.view(), &workshop::XTableView::renamed);
        DialogAnswer::handleNext<QInputDialog>([](QInputDialog* d) {
            QCOMPARE(d->textValue(), QString("玻璃1"));
            d->setTextValue("质检");
            d->accept();
        });
        header->renameAction()->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(scalar("SELECT `ext5` FROM `screen_label` WHERE `id` = 1").toString(), QString("质检"));
        QCOMPARE(window.view()->model()->headerData(column, Qt::Horizontal).toString(), QString("质检"));
        // The watcher is told the new name at once; the column keeps the old step until the next turn.
        QCOMPARE(window.view()->dataWatcher()->watchStepList().at(4), QString("质检"));
        QVERIFY(window.view()->model()->index(0, column).data().isNull());
        action(window, "aNext")->trigger();
        QVERIFY(turned(*window.view()));
        QCOMPARE(window.view()->model()->index(0, column).data().toString(), QString("2012-01-02 03:04"));
        // Hidden and shown again from the same menu, the id columns too.
        header->setMenuPoint(QPoint(header->sectionViewportPosition(ScreenModel::ColNote) + 5, 5));
        header->hideAction()->trigger();
        QVERIFY(window.view()->isColumnHidden(ScreenModel::ColNote));
        header->showAction()->trigger();
        QVERIFY(!window.view()->isColumnHidden(ScreenModel::ColNote));
        QVERIFY(!window.view()->isColumnHidden(ScreenModel::ColId));
    }

    // A caption longer than its column holds is refused with the limit, and the user may shorten it; nothing
    // is stored and the view is not told of a rename.
    void tooLongCaptionIsRefusedWithItsLimit()
    {
        addItem("DD-长名");
        workshop::MainWindow window;
        QVERIFY(turned(*window.view()));
        window.resize(1200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int column = ScreenModel::ColExt1 + 4;
        auto* header = window.view()->header();
        header->setMenuPoint(QPoint(header->sectionViewportPosition(column) + 5, 5));
        QSignalSpy renamed(window.view(), &workshop::XTableView::renamed);
        const QString tooLong(21, QChar(0x5DE5));
        DialogScript dialogs;
        dialogs.then<QInputDialog>([&](QInputDialog* d) {
            d->setTextValue(tooLong);
            d->accept();
        });
        QString refusal;
        dialogs.then<XInfoDlg>([&](XInfoDlg* d) {
            for (QLabel* label : d->findChildren<QLabel*>())
                refusal += label->text();
            d->accept();
        });
        dialogs.then<QInputDialog>([&](QInputDialog* d) {
            QCOMPARE(d->textValue(), tooLong);
            d->reject();
        });
        header->renameAction()->trigger();
        QVERIFY(dialogs.finish());
        QVERIFY2(refusal.contains("名称最多20个字, 现在有21个字"), qPrintable(refusal));
        QCOMPARE(renamed.count(), 0);
        QCOMPARE(scalar("SELECT `ext5` FROM `screen_label` WHERE `id` = 1").toString(), QString("玻璃1"));
        auto* model = qobject_cast<XSqlTabelModel*>(window.view()->model());
        QVERIFY(model);
        QCOMPARE(model->captionLimit(column), 20);
        QVERIFY(!model->setHeaderData(column, Qt::Horizontal, tooLong));
        QVERIFY(model->setHeaderData(column, Qt::Horizontal, tooLong.left(20)));
        QCOMPARE(scalar("SELECT `ext5` FROM `screen_label` WHERE `id` = 1").toString(), tooLong.left(20));
    }

    void databaseDownAtStartAndLostLater()
    {
        const QList<int> ids = addItemsInProduction(20);
        setRelayOpen(false);
        workshop::MainWindow window;
        QVERIFY(turned(*window.view()));
        // Said on the screen, not shown as a page of nothing.
        QVERIFY(!window.findChild<QLabel*>("lConnection")->isHidden());
        QVERIFY(window.findChild<QLabel*>("lConnection")->text().contains("无法读取生产数据"));
        QVERIFY(label(window).isEmpty());
        QCOMPARE(window.view()->model()->rowCount(), 0);
        // Every turn tries again.
        window.view()->renderScreen();
        QVERIFY(turned(*window.view()));
        QVERIFY(!window.findChild<QLabel*>("lConnection")->isHidden());
        setRelayOpen(true);
        window.view()->renderScreen();
        QVERIFY(turned(*window.view()));
        QVERIFY(window.findChild<QLabel*>("lConnection")->isHidden());
        // The first page, although a forward turn brought the database back.
        QCOMPARE(label(window), QString("总页数:2  当前页:1"));
        QCOMPARE(firstItem(window), ids.last());
        action(window, "aNext")->trigger();
        QVERIFY(turned(*window.view()));
        QCOMPARE(label(window), QString("总页数:2  当前页:2"));

        // Lost while running: the page shown stays with the banner over it, and comes back with the database.
        setRelayOpen(false);
        action(window, "aNext")->trigger();
        QVERIFY(turned(*window.view()));
        QVERIFY(!window.findChild<QLabel*>("lConnection")->isHidden());
        QCOMPARE(label(window), QString("总页数:2  当前页:2"));
        QCOMPARE(window.view()->model()->rowCount(), 2);
        setRelayOpen(true);
        action(window, "aNext")->trigger();
        QVERIFY(turned(*window.view()));
        QVERIFY(window.findChild<QLabel*>("lConnection")->isHidden());
        QCOMPARE(label(window), QString("总页数:2  当前页:1"));
    }

    void fontSizeAndDataWindow()
    {
        QVERIFY(exec("INSERT INTO `screen_param` (`pname`, `pvalue`) VALUES ('font_size', '24')"));
        workshop::MainWindow window;
        QVERIFY(turned(*window.view()));
        QCOMPARE(window.view()->styleSheet(), QString("font: 24pt \"宋体\";"));
        window.viewData();
        workshop::DataWindow* data = window.dataView();
        QVERIFY(data && data->isVisible());
        data->close();
        window.viewData();
        QCOMPARE(window.dataView(), data);
        QVERIFY(data->isVisible());
        // The flash window exists and stays hidden unless asked.
        QVERIFY(window.view()->flashWindow()->isHidden());
    }
};

QTEST_MAIN(TestScreenWindow)
#include "tst_screenwindow.moc"
