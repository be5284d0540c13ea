#include "chineseui.h"
#include "connectionwatch.h"
#include "globalparam.h"
#include "proxylink.h"
#include "salewindow.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

namespace {
// Closes the modal window on top until none is left: what it says is not what is tested here, only that the window's
// thread came back to show it. A form that cannot go yet (a new sale whose lines cannot be removed while the server
// is away) is asked again until it can.
class Closer : public QObject {
public:
    Closer()
    {
        connect(&timer, &QTimer::timeout, this, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Answered from the queue, not from the timer's own call: a message the answer opens must be closed by
            // a later round, and a timer does not fire while its own call runs.
            QMetaObject::invokeMethod(
                dialog,
                [dialog] {
                    // A question about leaving a form is answered yes: the form goes.
                    if (dialog->inherits("XQuestionDlg"))
                        dialog->accept();
                    else
                        dialog->reject();
                },
                Qt::QueuedConnection);
        });
        timer.start(100);
    }

private:
    QTimer timer;
};
}

// A server that takes the link and gives no answer (stopped, or its machine gone from the network) never holds the
// window's thread: not while the program sits idle, nor while a window waits on it. The watch's own thread finds
// the server silent and cuts the program's connection; what the window waited for fails as a lost link, the
// window's thread turns, the break is told, and the connection comes back once the server answers again.
class TestSilentServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        reloadGlobalParameters();
        installChineseUi();
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void windowThreadComesBack_data()
    {
        QTest::addColumn<QString>("road");
        // The watch's own check of the connection, on the window's thread.
        QTest::newRow("idle") << "";
        // A form that reads what it shows (the next number, the lists) as it opens.
        QTest::newRow("新增销售") << "actionAdd";
    }
    void windowThreadComesBack()
    {
        QFETCH(QString, road);
        const ThroughProxy link;
        Closer closer;
        SaleWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ConnectionWatch watch(nullptr);
        watch.setInterval(50);
        QSignalSpy lost(&watch, &ConnectionWatch::connectionLost);
        QSignalSpy restored(&watch, &ConnectionWatch::connectionRestored);
        // Once the break is told the server answers again, so that a form waiting for it can go.
        connect(&watch, &ConnectionWatch::connectionLost, this, [&link] { link.proxy->stopAnswering(false); });

        link.proxy->stopAnswering(true);
        // A window's thread that waits for the server waits for ever.
        LinkCutter cutter(*link.proxy);
        if (!road.isEmpty()) {
            auto* action = window.findChild<QAction*>(road);
            QVERIFY(action);
            action->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty() || cutter.cut(), 100000);
        QVERIFY2(!cutter.cut(), "the window's thread waited for a server that gives no answer");
        QVERIFY2(lost.constFirst().constFirst().toString().contains(QStringLiteral("连接中断")),
            qPrintable(lost.constFirst().constFirst().toString()));
        cutter.done();

        // The connection comes back, and the window's statements reach the server again.
        QTRY_VERIFY_WITH_TIMEOUT(!restored.isEmpty(), 60000);
        QVERIFY(!watch.serverSilent());
        QSqlQuery ask;
        QVERIFY2(ask.exec(QStringLiteral("SELECT 1")) && ask.next(), qPrintable(ask.lastError().text()));
    }
};

QTEST_MAIN(TestSilentServer)
#include "tst_silentserver.moc"
