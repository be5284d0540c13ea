#include "../print/printtest.h"
#include "customermodelfax.h"
#include "faxconfig.h"
#include "faxconfirmdlg.h"
#include "faxendnotice.h"
#include "faxengine.h"
#include "faxmessagebox.h"
#include "faxtest.h"
#include "faxthread.h"
#include "orderitemservice.h"
#include "phonebookdlg.h"
#include "phonebookmodel.h"
#include "printwizard.h"
#include "programdir.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <unistd.h>

using namespace FaxTest;
using namespace PrintTest;
using namespace TestSupport;

// The fax status button with its confirmation dialog, on the simulated modem: printouts handed over by the print
// console, drafts, incoming calls, and the counts it shows.
class TestFaxButton : public QObject {
    Q_OBJECT
    EntryLines lines;
    QTemporaryDir work;
    QString spool;
    QString fax;

    static QString label(FaxMessageBox& box, const char* name)
    {
        auto* l = box.findChild<QLabel*>(name);
        return l ? l->text() : QString("<none>");
    }
    void startDevice(const QString& port)
    {
        FaxThread::shutdown();
        FaxConfig c;
        c.port = port;
        QVERIFY(c.save());
        FaxThread::instance()->restart();
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->scanFinished(), 30000);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!makeProgramDir().isEmpty());
        OrderItemService::install(&lines);
        PhoneBookModel::setDefaultModel(new CustomerModelFax(this));
        FaxHandOver::setButtonFactory([](QWidget* parent) { return new FaxMessageBox(parent); });
        spool = FaxEngine::spoolFolder("COM1");
        QVERIFY(QDir().mkpath(spool));
        fax = work.filePath("fax.tiff");
        QVERIFY(makeFaxTiff(fax));
    }
    void cleanupTestCase()
    {
        FaxThread::shutdown();
        FaxHandOver::setButtonFactory({});
        PhoneBookModel::setDefaultModel(nullptr);
        TestDb::tearDown();
    }
    void init()
    {
        clearAll();
        QVERIFY(exec("DELETE FROM message"));
        QVERIFY(exec("DELETE FROM fax_share"));
        QDir(spool + "/sent").removeRecursively();
    }
    void cleanup()
    {
        QVERIFY(DialogAnswer::settled());
        FaxThread::shutdown();
        if (QMessageBox* notice = FaxEndNotice::current())
            notice->close();
    }

    // The print console holds the real button; a printout goes through its confirmation to the modem and is
    // filed in the sent box with its copy.
    void printoutSentFromConsole()
    {
        startDevice("COM1");
        addCustomer("甲", "1", "0571-888");
        const int order = addOrder("A", "甲");
        PrintWizard console;
        auto* button = qobject_cast<FaxMessageBox*>(console.faxMessageBox);
        QVERIFY(button);
        QCOMPARE(button->objectName(), QString("faxMessageBox"));
        QVERIFY(console.pbFax->isEnabled());
        console.show();
        console.setOrderIds({ order });
        console.showReport(PrintForms::OrderConfirmForm);
        console.sendFax();
        FaxConfirmDlg* confirm = button->confirmDialog();
        QTRY_VERIFY(confirm->isVisible());
        QCOMPARE(confirm->mode(), FaxConfirmDlg::Send);
        QCOMPARE(confirm->leFaxNum->text(), QString("0571-888"));
        QCOMPARE(confirm->leCustomer->text(), QString("甲"));
        QCOMPARE(confirm->windowTitle(), QString("发送传真 ! "));
        QVERIFY(confirm->pbButtonLeft->isVisible());
        QTest::mouseClick(confirm->pbOk, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount("message"), 1, 60000);
        QSqlQuery q("SELECT fax_num, customer, message_type FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("0571-888"));
        QCOMPARE(q.value(1).toString(), QString("甲"));
        QCOMPARE(q.value(2).toString(), QString("发件"));
        QCOMPARE(rowCount("fax_share"), 1);
        QCOMPARE(QDir(spool + "/sent").entryList({ "*.tiff" }, QDir::Files).size(), 1);
        QTRY_COMPARE(label(*button, "lSent"), QString("已发(1)  "));
        // The printout the console wrote for the fax is gone once the fax was made of it.
        QTRY_VERIFY(QDir(programDir() + "/tmp").entryList({ "_faxtmp_*" }, QDir::Files).isEmpty());
    }

    // The left button keeps the printout as a draft without a modem; an empty number cannot be sent;
    // cancelling does nothing.
    void draftAndRefusals()
    {
        startDevice("COM9");
        FaxMessageBox button;
        button.show();
        QTRY_COMPARE(label(button, "lDeviceState"), "未找到设备 " + FaxMessageBox::productTitle());
        const QString pdf = work.filePath("p.pdf");
        QVERIFY(makePdf(pdf, 1));
        FaxConfirmDlg* confirm = button.confirmDialog();

        button.sendFaxFile(QString(), pdf, nullptr);
        QTRY_VERIFY(confirm->isVisible());
        QTest::mouseClick(confirm->pbOk, Qt::LeftButton);
        QVERIFY(confirm->isVisible());
        QCOMPARE(confirm->leFaxNum->styleSheet(), QString("background-color: rgb(255, 176, 178);"));
        QTest::mouseClick(confirm->pbCancel, Qt::LeftButton);
        QVERIFY(!confirm->isVisible());
        QVERIFY(QFile::exists(pdf));

        // A printout in the program's scratch folder is removed when the user cancels; the user's own file stays.
        QVERIFY(QDir().mkpath(programDir() + "/tmp"));
        const QString scratch = programDir() + "/tmp/_faxtmp_cancelled.pdf";
        QVERIFY(QFile::copy(pdf, scratch));
        button.sendFaxFile("0571-2", scratch, nullptr);
        QTRY_VERIFY(confirm->isVisible());
        QTest::mouseClick(confirm->pbCancel, Qt::LeftButton);
        QVERIFY(!QFile::exists(scratch));

        button.sendFaxFile("0571-1", pdf, nullptr);
        QTRY_VERIFY(confirm->isVisible());
        QTest::mouseClick(confirm->pbButtonLeft, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount("message"), 1, 60000);
        QSqlQuery q("SELECT message_type, fax_num FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("草稿"));
        QCOMPARE(q.value(1).toString(), QString("0571-1"));
        QCOMPARE(rowCount("fax_share"), 1);
        QVERIFY(QFile::exists(pdf));
    }

    // A fax from the print console counts as a print once the fax module took it (sent, or kept as a draft,
    // also when there is no device to send it), never when it was cancelled at its send box; the notice of
    // the file being made does not stay.
    void consoleFaxCountsWhenTaken_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("counted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("cancelled") << "pbCancel" << 0 << QString();
        QTest::newRow("kept as draft") << "pbButtonLeft" << 1 << QString("草稿/");
        QTest::newRow("send without device") << "pbOk" << 1 << QString("草稿/设备无效,发送失败");
    }
    void consoleFaxCountsWhenTaken()
    {
        QFETCH(QString, answer);
        QFETCH(int, counted);
        QFETCH(QString, stored);
        startDevice("COM9");
        addCustomer("甲", "1", "0571-888");
        const int order = addOrder("A", "甲");
        const int line = addLine(order, "木门");
        PrintWizard console;
        auto* button = qobject_cast<FaxMessageBox*>(console.faxMessageBox);
        QVERIFY(button);
        console.show();
        console.setOrderIds({ order });
        console.showReport(PrintForms::OrderConfirmForm);
        console.sendFax();
        FaxConfirmDlg* confirm = button->confirmDialog();
        QTRY_VERIFY(confirm->isVisible());
        QCOMPARE(label(*button, "lMessage"), QString());
        QCOMPARE(rowCount("print"), 0);
        QTest::mouseClick(confirm->findChild<QPushButton*>(answer), Qt::LeftButton);
        QVERIFY(!confirm->isVisible());
        QCOMPARE(
            scalar(
                QString("SELECT COALESCE(SUM(`order_confirm_form`), 0) FROM `print` WHERE `order_id` = %1").arg(order))
                .toInt(),
            counted);
        QCOMPARE(console.lOrderConfirmForm->text(), QString::number(counted));
        QCOMPARE(scalar(QString("SELECT `last_print_type` FROM `order_item` WHERE `id` = %1").arg(line))
                     .toString()
                     .isEmpty(),
            counted == 0);
        if (stored.isEmpty()) {
            QCOMPARE(rowCount("message"), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(rowCount("message"), 1, 60000);
        QSqlQuery q("SELECT message_type, COALESCE(state, '') FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString() + "/" + q.value(1).toString(), stored);
    }

    // Picking a phone book entry in the confirmation replaces the number and the name.
    void phoneBookPick()
    {
        addCustomer("乙", "2", "010-999");
        FaxConfirmDlg confirm;
        confirm.prepareSend("123");
        QCOMPARE(confirm.leCustomer->text(), QString());
        DialogAnswer::handleNext<PhoneBookDlg>([](PhoneBookDlg* d) {
            d->leKeywords->setText("乙");
            QTRY_COMPARE(d->view->model()->rowCount(), 1);
            d->view->setCurrentIndex(d->view->model()->index(0, 1));
            QTest::mouseClick(d->pbOk, Qt::LeftButton);
        });
        QTest::mouseClick(confirm.pbCustomer, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(confirm.leFaxNum->text(), QString("010-999"));
        QCOMPARE(confirm.leCustomer->text(), QString("乙"));
        PhoneBookModel::defaultModel()->keywordFilter(QString());
    }

    // An incoming call opens the confirmation of every visible button, not of a hidden one; accepting it
    // receives the fax into the inbox.
    void incomingCall()
    {
        startDevice("COM1");
        FaxMessageBox shown;
        shown.show();
        FaxMessageBox hidden;
        QTRY_COMPARE(label(shown, "lDeviceState"), QString("设备可用"));
        QVERIFY(writeFile(spool + "/inbox/call.cid", "NMBR = 0579-1"));
        QVERIFY(QFile::copy(fax, spool + "/call.part"));
        QVERIFY(QFile::rename(spool + "/call.part", spool + "/inbox/call.tiff"));
        FaxConfirmDlg* confirm = shown.confirmDialog();
        QTRY_VERIFY_WITH_TIMEOUT(confirm->isVisible() && confirm->leFaxNum->text() == "0579-1", 30000);
        QCOMPARE(confirm->mode(), FaxConfirmDlg::Receive);
        QCOMPARE(confirm->windowTitle(), QString("接收传真 ! "));
        QCOMPARE(confirm->pbOk->text(), QString("接收"));
        QVERIFY(!confirm->pbButtonLeft->isVisible());
        QVERIFY(!hidden.confirmDialog()->isVisible());
        QTest::mouseClick(confirm->pbOk, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rowCount("message"), 1, 30000);
        QSqlQuery q("SELECT message_type, fax_num FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("收件"));
        QCOMPARE(q.value(1).toString(), QString("0579-1"));
        QTRY_COMPARE(label(shown, "lReceived"), QString("已收(1)  "));
    }

    // How a send ended is told once in a notice that stays, whatever number of buttons show the fax state; ends
    // told while it is open gather in it.
    void sendEndNotice()
    {
        FaxMessageBox first;
        FaxMessageBox second;
        emit FaxThread::instance()->faxSendEnded(1, false, "发送到 0571-1 的传真发送失败: Busy signal detected");
        emit FaxThread::instance()->faxSendEnded(2, true, "发送到 0571-2 的传真已发送成功");
        QMessageBox* notice = FaxEndNotice::current();
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(!notice->isModal());
        QCOMPARE(notice->text(),
            QString("发送到 0571-1 的传真发送失败: Busy signal detected\n发送到 0571-2 的传真已发送成功"));
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown += w->objectName() == "faxEndNotice" && w->isVisible();
        QCOMPARE(shown, 1);
        notice->close();
        QTRY_VERIFY(!FaxEndNotice::current());
    }

    // An end told while the program starts, before its main window shows, is told above that window once it
    // shows: the notice belongs to the window of the first fax button.
    void sendEndNoticeAboveMainWindow()
    {
        QMainWindow main;
        main.statusBar()->addPermanentWidget(new FaxMessageBox(&main));
        emit FaxThread::instance()->faxSendEnded(3, false, "发送到 0571-3 的传真发送失败: Busy signal detected");
        QMessageBox* notice = FaxEndNotice::current();
        QVERIFY(notice);
        QCOMPARE(notice->parentWidget(), &main);
        QVERIFY(!notice->isVisible());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(notice->windowHandle());
        QCOMPARE(notice->windowHandle()->transientParent(), main.windowHandle());
        QCOMPARE(notice->text(), QString("发送到 0571-3 的传真发送失败: Busy signal detected"));
        notice->close();
        QTRY_VERIFY(!FaxEndNotice::current());
    }

    // A button built after the search shows its result at once.
    void builtAfterSearch()
    {
        startDevice("COM1");
        QTRY_VERIFY(FaxThread::instance()->modemFound());
        FaxMessageBox button;
        QCOMPARE(label(button, "lDeviceState"), QString("设备可用"));
        QVERIFY(!button.findChild<QLabel*>("lReceived")->isHidden());
    }
};

int main(int argc, char** argv)
{
    // The browser engine refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestFaxButton test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faxbutton.moc"
