/*
 * Drives the fax window through its actions, buttons and dialogs and checks the result in the
 * database, on disk and on screen. Each test row starts with empty message and fax_share tables
 * and the port COM9. Tests that need a modem switch to COM1, whose spool folder is made once, then
 * call setupFax() and wait until the modem is found. The list fills on its own thread, hence the
 * waits before rows are read or selected. An answer to a modal dialog is prepared before the step
 * that opens it. cleanup() shuts the device down, so none of its work runs on into the next row.
 */
#include "arthurstyle.h"
#include "customermodelfax.h"
#include "faxconfig.h"
#include "faxconfirmdlg.h"
#include "faxdisplaythread.h"
#include "faxendnotice.h"
#include "faxengine.h"
#include "faxfile.h"
#include "faxlabel.h"
#include "faxmessagebox.h"
#include "faxstatuspanel.h"
#include "faxtest.h"
#include "faxthread.h"
#include "faxviewpanel.h"
#include "faxwindow.h"
#include "messagedelegate.h"
#include "messagemodel.h"
#include "messagesearchpanel.h"
#include "messageview.h"
#include "modemsetdlg.h"
#include "navimenupanel.h"
#include "notifydlg.h"
#include "phonebookmodel.h"
#include "programdir.h"
#include "sendfaxform.h"
#include "testsupport.h"

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMovie>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace FaxTest;
using namespace TestSupport;

namespace {
// A paint device that keeps what is written on it: each text with the rectangle it covers, and whether it was
// written turned.
class TextRecorder : public QPaintDevice {
public:
    // The rectangle is in device coordinates, after the painter's transform, so it can be compared
    // with rectangles of the widget that was rendered.
    struct Text {
        QString text;
        QRectF rect;
        bool turned = false;
    };
    // The engine only stores the pointer it gets here. m_texts is declared after m_engine and is
    // not built yet at this point.
    explicit TextRecorder(const QSize& size)
        : m_size(size)
        , m_engine(this)
    {
    }
    // Qt asks for the engine through a const function but needs one it can change, hence the cast.
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }
    const QList<Text>& texts() const { return m_texts; }
    // The texts inside that rectangle, joined in the order they were written.
    QString textIn(const QRect& rect) const
    {
        QString out;
        for (const Text& t : m_texts)
            if (rect.contains(t.rect.center().toPoint()))
                out += t.text;
        return out;
    }

protected:
    // QPainter and the widgets take size and resolution from these answers. They describe a screen
    // of 96 dots per inch at a pixel ratio of 1, so texts are laid out the same wherever the test
    // runs.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres at 96 dots per inch are pixels times 25.4 / 96, written with whole
            // numbers as 254 / 960. A width of 900 pixels gives 238 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same pixel ratio of 1 in the fixed-point form Qt uses for fractional ratios.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Keeps the texts and drops everything else. It claims all features so that QPainter hands
    // over its calls as they are and does not emulate some of them by others.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_device(device)
        {
        }
        // Returning false would keep the painter from starting, and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            // The state carries a valid transform only when its flag is set, so the last one is
            // kept for the texts that follow. It starts as the identity.
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawRects(const QRectF*, int) override { }
        void drawLines(const QLineF*, int) override { }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // The point is the left end of the baseline, not a corner. With a baseline at 20, an
            // ascent of 11 and a descent of 3 the rectangle runs from 9 to 23.
            const QRectF local(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            // Moving and scaling leave m12 and m21 at zero, while a turn by 90 degrees does not,
            // so a non-zero value marks text that is not upright.
            m_device->m_texts.append({ item.text(), m_transform.mapRect(local),
                !qFuzzyIsNull(m_transform.m12()) || !qFuzzyIsNull(m_transform.m21()) });
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* m_device;
        QTransform m_transform;
    };

    QSize m_size;
    Engine m_engine;
    QList<Text> m_texts;
};
}

// The fax window and its parts: boxes by day, trash, preview with the shared copy, the new-fax form, search,
// sending with progress by id, incoming calls, modem settings.
class TestFaxWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work;
    QString fax;
    // What the program asked the desktop to open, in order. The opener appends on this object's
    // thread, so the list needs no lock.
    QList<QUrl> opened;

    // Files a fax, then loads its row again to set the time, because addMessage() always files it
    // as of now. Returns the new id, or -1 if the filing fails. MAX(id) is the row just added, as
    // ids grow with each insert.
    int addFax(const QString& number, const QString& type, const QDateTime& when = QDateTime::currentDateTime())
    {
        if (!MessageModel::addMessage(number, fax, type))
            return -1;
        QSqlQuery q("SELECT MAX(id) FROM message");
        q.next();
        const int id = q.value(0).toInt();
        MessageModel m(id);
        m.finish_time = when;
        m.save();
        return id;
    }
    // Gives -1 when the query fails or finds no row, so an error never looks like a count of zero.
    static int count(const QString& sql)
    {
        QSqlQuery q(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Writes the port to the settings file, which the device reads when it starts, so this has to
    // come before setupFax(). A failing QVERIFY leaves only this helper; the calling test runs on.
    void usePort(const QString& port)
    {
        FaxConfig c;
        c.port = port;
        QVERIFY(c.save());
    }
    QStringList column(MessageView* view, int column)
    {
        // The rows come from the list's own thread.
        TestSupport::waitForList(view->model());
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, column).data().toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!makeProgramDir().isEmpty());
        fax = work.filePath("fax.tiff");
        QVERIFY(makeFaxTiff(fax));
        QVERIFY(exec("INSERT INTO customer (name, fax) VALUES ('金华门业', '0579-1234')"));
        PhoneBookModel::setDefaultModel(new CustomerModelFax(this));
        // Takes the place of the desktop, so no file manager or viewer starts. The opener may run
        // on another thread, so the address is copied and queued to the test object; tests
        // therefore wait for it with QTRY checks.
        FaxDisplayThread::setUrlOpener([this](const QUrl& url) {
            QMetaObject::invokeMethod(
                this, [this, url] { opened << url; }, Qt::QueuedConnection);
            return true;
        });
        // The spool folder is what makes a simulated modem exist on a port. COM1 has one from here
        // on, COM9 has none.
        QVERIFY(QDir().mkpath(FaxEngine::spoolFolder("COM1")));
    }
    void cleanupTestCase()
    {
        // The device thread stops before the database is closed, since sends and received faxes
        // write their rows there.
        FaxThread::shutdown();
        PhoneBookModel::setDefaultModel(nullptr);
        TestDb::tearDown();
    }
    void init()
    {
        QVERIFY(exec("DELETE FROM message"));
        QVERIFY(exec("DELETE FROM fax_share"));
        opened.clear();
        // The settings file outlives a test, and some tests change the port or remove the file, so
        // each one starts again from the port without a modem.
        usePort("COM9");
    }
    void cleanup()
    {
        QVERIFY(DialogAnswer::settled());
        FaxThread::shutdown();
        // The notice belongs to no window and would outlast the test. sendFromList() checks that
        // none is there, so one left over would make it fail.
        if (QMessageBox* notice = FaxEndNotice::current())
            notice->close();
    }

    // Boxes by day: today's inbox at the start, the other boxes, a fax without time on every day, day navigation.
    void boxesByDay()
    {
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        addFax("1", MessageModel::inboxType());
        addFax("2", MessageModel::inboxType(), yesterday);
        addFax("3", MessageModel::outboxType());
        addFax("4", MessageModel::draftType());
        const int timeless = addFax("5", MessageModel::inboxType());
        // addFax() always writes a time, so the missing one is set by a direct statement.
        QVERIFY(exec(QString("UPDATE message SET finish_time = NULL WHERE id = %1").arg(timeless)));
        FaxWindow window;
        window.show();
        MessageView* view = window.messageView();
        view->refresh();
        // Today shows two of the three received faxes: number 1 and number 5, which has no time.
        QCOMPARE(column(view, MessageModel::FaxNumColumn).size(), 2);
        QVERIFY(!window.aEditFax->isEnabled());
        // The button counts the whole inbox, not the day shown: 1, 2 and 5 make three. The two
        // trailing blanks are part of its text.
        QTRY_COMPARE(window.naviPanel()->pbInbox->count(), QString("3  "));
        QCOMPARE(window.naviPanel()->pbOutbox->count(), QString("1  "));
        window.aPrev->trigger();
        QStringList day = column(view, MessageModel::FaxNumColumn);
        // Sorted because the order within the day is not what is tested. Yesterday holds number 2
        // and again number 5.
        day.sort();
        QCOMPARE(day, QStringList({ "2", "5" }));
        // Back to today first, since changing the box keeps the day and the faxes 3 and 4 are
        // dated today.
        window.aToday->trigger();
        QTest::mouseClick(window.naviPanel()->pbOutbox, Qt::LeftButton);
        QCOMPARE(column(view, MessageModel::FaxNumColumn), QStringList({ "3" }));
        QVERIFY(window.aEditFax->isEnabled());
        QTest::mouseClick(window.naviPanel()->pbDraft, Qt::LeftButton);
        QCOMPARE(column(view, MessageModel::FaxNumColumn), QStringList({ "4" }));
    }

    // The fax list reads its rows for another day, box or search on the list's own thread: nothing on the
    // window's connection.
    void filterReadsOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another day") << "day";
        QTest::newRow("the trash") << "trash";
        QTest::newRow("a search") << "search";
    }
    void filterReadsOnce()
    {
        QFETCH(QString, change);
        addFax("1", MessageModel::inboxType());
        MessageView view;
        view.showInbox();
        QVERIFY(TestSupport::waitForList(view.model()));
        // The count starts only when the first list is complete, so nothing of its reading falls
        // into the difference.
        const qlonglong before = TestSupport::statementsSent();
        if (change == QLatin1String("day"))
            view.filterByDate(QDate::currentDate().addDays(-1));
        else if (change == QLatin1String("trash"))
            view.showTrash();
        else
            view.search(QStringLiteral("1"), MessageModel::inboxType(), QDateTime::currentDateTime().addDays(-1),
                QDateTime::currentDateTime().addDays(1));
        // Compared before the wait below: at this moment the call has returned, and it must not
        // have sent a statement itself.
        QCOMPARE(TestSupport::statementsSent() - before, 0);
        // Lets the reading that was started finish before the view is destroyed.
        QVERIFY(TestSupport::waitForList(view.model()));
    }

    // Delete to the trash, restore, delete for good; the shared copies stay.
    void trashRoundTrip()
    {
        const int id = addFax("1", MessageModel::inboxType());
        FaxWindow window;
        window.show();
        MessageView* view = window.messageView();
        QVERIFY(TestSupport::waitForList(view->model()));
        QCOMPARE(view->model()->rowCount(), 1);
        QVERIFY(TestSupport::waitForList(view->model()));
        view->selectRow(0);
        // Prepared first because the question is modal: trigger() returns only after it has been
        // answered.
        DialogAnswer::press("Yes");
        window.aDelFax->trigger();
        QVERIFY(DialogAnswer::lastText().contains("确定要将这1放入垃圾箱吗?"));
        QCOMPARE(MessageModel(id).is_trash, QString("yes"));
        QVERIFY(TestSupport::waitForList(view->model()));
        QCOMPARE(view->model()->rowCount(), 0);
        QTest::mouseClick(window.naviPanel()->pbTrash, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(view->model()));
        QCOMPARE(view->model()->rowCount(), 1);
        QCOMPARE(window.naviPanel()->pbTrash->count(), QString("1  "));
        QVERIFY(TestSupport::waitForList(view->model()));
        view->selectRow(0);
        // undo() writes no over the trash mark and the row leaves the trash list, while the
        // message and its box stay as they were.
        view->undo();
        QCOMPARE(MessageModel(id).is_trash, QString("no"));
        QVERIFY(TestSupport::waitForList(view->model()));
        QCOMPARE(view->model()->rowCount(), 0);
        QTest::mouseClick(window.naviPanel()->pbInbox, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(view->model()));
        view->selectRow(0);
        DialogAnswer::press("Yes");
        // Outside the trash delFax() only marks the fax. The same call with the trash shown asks a
        // different question and deletes the row.
        view->delFax();
        QVERIFY(DialogAnswer::settled());
        QTest::mouseClick(window.naviPanel()->pbTrash, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(view->model()));
        view->selectRow(0);
        // Answered with No first, so that the row is shown to survive a refusal before the
        // deletion is confirmed.
        DialogAnswer::press("No");
        view->delFax();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(rowCount("message"), 1);
        QVERIFY(TestSupport::waitForList(view->model()));
        view->selectRow(0);
        DialogAnswer::press("Yes");
        view->delFax();
        QVERIFY(DialogAnswer::lastText().contains("要彻底删除这1行吗?"));
        QCOMPARE(rowCount("message"), 0);
        // The message row is gone for good, yet its shared copy is still in the table.
        QCOMPARE(rowCount("fax_share"), 1);
    }

    // Previewing a fax this workstation lacks fetches it from the shared copy into the fax folder.
    void previewFetchesSharedCopy()
    {
        const int id = addFax("1", MessageModel::inboxType());
        const QString name = MessageModel::getFaxFile(id);
        // Without its local file this program folder is like a workstation that has never held the
        // fax.
        QVERIFY(QFile::remove(faxFilePath(name)));
        FaxWindow window;
        window.show();
        QVERIFY(TestSupport::waitForList(window.messageView()->model()));
        // Selecting the row is all it takes to start the preview; the picture comes a little
        // later, hence the repeated check.
        window.messageView()->selectRow(0);
        QTRY_VERIFY(window.viewPanel()->label()->hasPicture());
        QCOMPARE(window.viewPanel()->label()->file(), faxFilePath(name));
        QVERIFY(QFileInfo::exists(faxFilePath(name)));
        // Opens the folder that holds the faxes, while the double click below opens the fax file
        // itself.
        window.messageView()->browseFaxImage();
        QTRY_COMPARE(opened, QList<QUrl>({ QUrl::fromLocalFile(faxFolder()) }));
        // The signal is emitted directly, so the test depends neither on where the row is drawn
        // nor on the double-click time.
        emit window.messageView()->doubleClicked(window.messageView()->currentIndex());
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), QUrl::fromLocalFile(faxFilePath(name)));
    }

    // The new-fax form files picture, copy and row together; a failed choice forgets the previous file; saving
    // without a file is refused before anything is stored.
    void newFaxForm()
    {
        FaxWindow window;
        window.show();
        window.aNewFax->trigger();
        SendFaxForm* form = window.messageView()->sendForm();
        QTRY_VERIFY(form->isVisible());
        // Nothing has been chosen yet, so the save must end in a notice and store no row. The
        // answer has to be ready before the click.
        DialogAnswer::press("确定");
        QTest::mouseClick(form->pbSave, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(rowCount("message"), 0);
        const QString picture = work.filePath("p.png");
        QVERIFY(makePicture(picture));
        QVERIFY(form->chooseFile(picture));
        QVERIFY(form->lPreview->hasPicture());
        const QString broken = work.filePath("broken.pdf");
        // Named and begun like a PDF but with no page in it, so the conversion starts and fails.
        QVERIFY(writeFile(broken, "%PDF-1.4 broken"));
        DialogAnswer::press("OK");
        QVERIFY(!form->chooseFile(broken));
        QVERIFY(DialogAnswer::settled());
        // The picture chosen before must be gone as well. Otherwise the save below would file it
        // although the user's last choice failed.
        QVERIFY(!form->lPreview->hasPicture());
        DialogAnswer::press("确定");
        QTest::mouseClick(form->pbSave, Qt::LeftButton);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(rowCount("message"), 0);
        QVERIFY(form->chooseFile(picture));
        form->leFaxNumber->setText("0579-1234");
        form->leCustomer->setText("金华门业");
        // The quote and the percent sign must come back unchanged, which shows that the note
        // reaches the database as a value.
        form->leNote->setText("备注 ' %");
        QTest::mouseClick(form->pbSave, Qt::LeftButton);
        QTRY_VERIFY(!form->isVisible());
        QSqlQuery q("SELECT fax_num, customer, note, message_type, is_trash, fax_file FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("0579-1234"));
        QCOMPARE(q.value(2).toString(), QString("备注 ' %"));
        QCOMPARE(q.value(3).toString(), QString("发件"));
        // A fax saved by the form carries the mark no, whereas addMessage() alone leaves the
        // column NULL.
        QCOMPARE(q.value(4).toString(), QString("no"));
        const QString name = q.value(5).toString();
        // The chosen file was a PNG; what is filed is a valid fax TIFF made from it.
        QVERIFY(inspectFaxTiff(faxFilePath(name)).valid);
        QCOMPARE(count("SELECT count(*) FROM fax_share WHERE file_name = '" + name + "'"), 1);

        // Editing keeps the box and gives a new picture a new name; the old file stays untouched.
        QTest::mouseClick(window.naviPanel()->pbOutbox, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(window.messageView()->model()));
        window.messageView()->selectRow(0);
        window.aEditFax->trigger();
        QTRY_VERIFY(form->isVisible());
        QCOMPARE(form->leFaxNumber->text(), QString("0579-1234"));
        // Even the same picture counts as a new choice and is filed under a new name.
        QVERIFY(form->chooseFile(picture));
        form->leNote->setText("改");
        QTest::mouseClick(form->pbSave, Qt::LeftButton);
        QTRY_VERIFY(!form->isVisible());
        QCOMPARE(rowCount("message"), 1);
        QSqlQuery e("SELECT note, fax_file, message_type FROM message");
        QVERIFY(e.next());
        QCOMPARE(e.value(0).toString(), QString("改"));
        // A workstation that already holds a file of that name does not fetch it again, so a
        // changed picture under the old name would never be seen there.
        QVERIFY(e.value(1).toString() != name);
        QCOMPARE(e.value(2).toString(), QString("发件"));
        QVERIFY(QFileInfo::exists(faxFilePath(name)));
    }

    // The form filled from a stored fax edits that fax: its number, customer and note are shown, and a save
    // writes the changed note into the same row.
    void fillFromMessage()
    {
        const int id = addFax("0579-1234", MessageModel::outboxType());
        // The customer and the note are written directly, so that the form can only have them from
        // the stored row.
        QVERIFY(exec(QString("UPDATE message SET customer = '金华门业', note = '原' WHERE id = %1").arg(id)));
        FaxWindow window;
        SendFaxForm* form = window.messageView()->sendForm();
        form->fillFromMessage(id);
        QCOMPARE(form->leFaxNumber->text(), QString("0579-1234"));
        QCOMPARE(form->leCustomer->text(), QString("金华门业"));
        QCOMPARE(form->leNote->text(), QString("原"));
        QCOMPARE(form->messageId(), id);
        QVERIFY(form->lPreview->hasPicture());
        form->leNote->setText("改");
        // The form is filled and saved here without ever being shown; the window only has to
        // exist.
        form->pbSave->click();
        QCOMPARE(rowCount("message"), 1);
        QCOMPARE(count(QString("SELECT COUNT(*) FROM message WHERE id = %1 AND note = '改'").arg(id)), 1);
    }

    // The forward action asks for a forward by its signal; the list's menu does not offer it.
    void forwardAction()
    {
        addFax("1", MessageModel::inboxType());
        FaxWindow window;
        MessageView* view = window.messageView();
        // The signal is the whole effect checked here: the spy counts it once after the trigger
        // and must still hold one after the menu.
        QSignalSpy forward(view, &MessageView::sForward);
        QCOMPARE(view->forwardAction()->text(), QString("转发(&F)"));
        view->forwardAction()->trigger();
        QCOMPARE(forward.count(), 1);
        QStringList texts;
        DialogScript menus;
        // The menu blocks until it closes, so its handler is set up first. It notes the texts and
        // closes the menu without choosing anything.
        menus.then<QMenu>([&texts](QMenu* menu) {
            for (QAction* action : menu->actions())
                texts << action->text();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        // A scroll area receives its mouse and menu events on the viewport, so the event goes
        // there and not to the view.
        QApplication::sendEvent(view->viewport(), &event);
        QVERIFY(menus.finish());
        QCOMPARE(texts, QStringList({ "发送(&S)", "打开目录(&O)", "删除(&D)" }));
        QCOMPARE(forward.count(), 1);
    }

    // The window makes the message table where a database lacks it, as the shipped schema defines it; where
    // the table is, it stays with its rows.
    void messageTableMadeWhereMissing()
    {
        // The table's definition as the server reports it. The AUTO_INCREMENT part is cut out
        // because it depends on the rows inserted so far: two equal tables may differ in nothing
        // but that number.
        auto shape = [] {
            QSqlQuery q("SHOW CREATE TABLE message");
            return q.next() ? q.value(1).toString().remove(QRegularExpression(" AUTO_INCREMENT=\\d+")) : QString();
        };
        const QString shipped = shape();
        // A failed query gives an empty text. Without this check two failures would compare as
        // equal definitions.
        QVERIFY(!shipped.isEmpty());
        addFax("1", MessageModel::inboxType());
        // With the table in place the call reports false and leaves the row alone.
        QVERIFY(!MessageModel::createTable());
        QCOMPARE(rowCount("message"), 1);
        QVERIFY(exec("DROP TABLE message"));
        {
            // Building the window is enough to make the table; it need not be shown. The new table
            // serves the tests that follow.
            FaxWindow window;
            QCOMPARE(shape(), shipped);
            QCOMPARE(rowCount("message"), 0);
        }
        QVERIFY(!MessageModel::createTable());
    }

    void searchTexts_data()
    {
        // The position in the panel's list of types: 0 takes every box, drafts included, 1 the
        // received and 2 the sent faxes.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("all") << 0 << "" << QStringList({ "1", "2", "3" });
        QTest::newRow("received") << 1 << "" << QStringList({ "1" });
        QTest::newRow("sent") << 2 << "" << QStringList({ "2" });
        QTest::newRow("keyword") << 0 << "金华" << QStringList({ "3" });
        // None of the rows holds a percent sign. Taken as a wildcard it would list all three.
        QTest::newRow("wildcard literal") << 0 << "%" << QStringList();
        QTest::newRow("injection") << 0 << "' OR '1'='1" << QStringList();
    }
    // The search panel's conditions, typed text entering only as literals.
    void searchTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, keyword);
        QFETCH(QStringList, numbers);
        addFax("1", MessageModel::inboxType());
        addFax("2", MessageModel::outboxType());
        const int third = addFax("0579-1234", MessageModel::draftType());
        // The filing has already stored the customer found by 0579-1234. Changing only the number
        // afterwards leaves a row that the keyword 金华 can find by its customer alone.
        QVERIFY(exec(QString("UPDATE message SET fax_num = '3' WHERE id = %1").arg(third)));
        FaxWindow window;
        window.show();
        window.aSearch->trigger();
        MessageSearchPanel* panel = window.messageView()->searchPanel();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(panel->cbRegion->isEnabled());
        QVERIFY(!panel->cbProduct->isEnabled());
        panel->cbTypes->setCurrentIndex(type);
        panel->leKeywords->setText(keyword);
        QTest::mouseClick(panel->pbSearch, Qt::LeftButton);
        // column() waits for the list, so the result of the search and not the rows shown before
        // it is compared.
        QStringList got = column(window.messageView(), MessageModel::FaxNumColumn);
        got.sort();
        QCOMPARE(got, numbers);
    }

    // A send from the list goes to the modem; its progress lands in that row by id, and the sent fax is that row,
    // filed once in the outbox with its customer (the phone book's when the row has none); a received fax sent on
    // stays in the inbox.
    void sendFromList_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("number");
        // An invalid variant stands for a row without a customer.
        QTest::addColumn<QVariant>("customer");
        QTest::addColumn<QString>("filed");
        QTest::newRow("typed customer") << MessageModel::draftType() << "0571-9999" << QVariant("东阳门窗")
                                        << "东阳门窗";
        QTest::newRow("phone book's customer") << MessageModel::draftType() << "0579-1234" << QVariant() << "金华门业";
        QTest::newRow("received fax sent on") << MessageModel::inboxType() << "0579-1234" << QVariant() << "金华门业";
    }
    void sendFromList()
    {
        QFETCH(QString, box);
        QFETCH(QString, number);
        QFETCH(QVariant, customer);
        QFETCH(QString, filed);
        usePort("COM1");
        const int draft = addFax(number, box);
        // addFax() has already stored the phone book's name for a known number. It is overwritten
        // here, with NULL where the row is to have none, so that the send itself has to look the
        // customer up.
        QSqlQuery set;
        set.prepare("UPDATE message SET customer = ? WHERE id = ?");
        // A typed null is bound, so the column gets NULL and not an empty text.
        set.addBindValue(customer.isValid() ? customer : QVariant(QMetaType::fromType<QString>()));
        set.addBindValue(draft);
        QVERIFY(set.exec());
        FaxWindow window;
        window.show();
        window.setupFax();
        // Until the modem is found the send command is refused, as sendRefusals() shows.
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->modemFound(), 30000);
        QTest::mouseClick(box == MessageModel::inboxType() ? window.naviPanel()->pbInbox : window.naviPanel()->pbDraft,
            Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(window.messageView()->model()));
        window.messageView()->selectRow(0);
        window.aSend->trigger();
        // Each try loads the record again from the database, so the check follows the stored state
        // and not an old object.
        QTRY_COMPARE_WITH_TIMEOUT(MessageModel(draft).state, QString("发送成功!"), 30000);
        // A received fax stays in the inbox; the fax sent from it is a new row of the outbox.
        const bool received = box == MessageModel::inboxType();
        // A received fax keeps its row and the send adds one, which makes two. A draft becomes the
        // sent fax itself, so one row remains.
        QTRY_COMPARE_WITH_TIMEOUT(rowCount("message"), received ? 2 : 1, 30000);
        QCOMPARE(MessageModel(draft).message_type, received ? MessageModel::inboxType() : MessageModel::outboxType());
        QSqlQuery outbox("SELECT id FROM message WHERE message_type = '发件'");
        QVERIFY(outbox.next());
        // Loaded before the next line moves the query on. That line then shows that the outbox
        // holds no second fax.
        const MessageModel sent(outbox.value(0).toInt());
        QVERIFY(!outbox.next());
        QCOMPARE(sent.customer, filed);
        QCOMPARE(sent.fax_num, number);
        // The window showing the fax told its end itself.
        QVERIFY(!FaxEndNotice::current());
    }

    // Sends queued behind one another each write their progress into their own row, while the first still
    // goes out when the second is asked for.
    void queuedSendsFillTheirOwnRows()
    {
        usePort("COM1");
        // While this file is in the spool folder the modem does not finish its send, which keeps
        // the first fax under way long enough to queue the second.
        const QString hold = FaxEngine::spoolFolder("COM1") + "/hold";
        QVERIFY(writeFile(hold, ""));
        // Runs on every way out. If a check failed with the file still there, later sends through
        // COM1 would hang.
        auto release = qScopeGuard([&] { QFile::remove(hold); });
        const int first = addFax("0579-1234", MessageModel::draftType());
        const int second = addFax("0579-5678", MessageModel::draftType());
        FaxWindow window;
        window.show();
        window.setupFax();
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->modemFound(), 30000);
        QTest::mouseClick(window.naviPanel()->pbDraft, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(window.messageView()->model()));
        QCOMPARE(window.messageView()->model()->rowCount(), 2);
        // Looks the row up by id each time, because the place of a fax in the list is not fixed.
        const auto sendRow = [&](int id) {
            for (int r = 0; r < window.messageView()->model()->rowCount(); ++r)
                if (window.messageView()->model()->index(r, MessageModel::IdColumn).data().toInt() == id)
                    window.messageView()->selectRow(r);
            window.aSend->trigger();
        };
        sendRow(first);
        // The first fax has started but stands at 0, so the second is certainly asked for during
        // its send.
        QTRY_COMPARE_WITH_TIMEOUT(MessageModel(first).state, QString("已发送 ~0"), 30000);
        sendRow(second);
        // Lets the first send finish and the second begin. The guard above then finds nothing left
        // to remove.
        QFile::remove(hold);
        QTRY_COMPARE_WITH_TIMEOUT(count("SELECT count(*) FROM message WHERE message_type = '发件'"), 2, 30000);
        QTRY_COMPARE(MessageModel(first).state, QString("发送成功!"));
        QTRY_COMPARE(MessageModel(second).state, QString("发送成功!"));
        // Still two rows: each draft became its own sent fax and none was filed again.
        QCOMPARE(rowCount("message"), 2);
    }

    // On a fresh program folder, choosing a port in the modem settings makes the simulated modem of that port:
    // the device is found without any folder made by hand.
    void choosingAPortMakesItsModem()
    {
        const QString spool = FaxEngine::spoolFolder("COM7");
        // A folder left by an earlier run would let the modem be found without the dialog having
        // made it.
        QDir(spool).removeRecursively();
        auto cleanupSpool = qScopeGuard([&] { QDir(spool).removeRecursively(); });
        FaxWindow window;
        window.show();
        window.setupFax();
        // Before the scan ends modemFound() would be false as well, so the next check means
        // something only after it.
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->scanFinished(), 30000);
        QVERIFY(!FaxThread::instance()->modemFound());
        // Set up before the action, since the modal dialog holds trigger() until the handler has
        // chosen the port and pressed OK.
        DialogAnswer::handleNext<ModemSetDlg>([](ModemSetDlg* d) {
            d->cbPort->setCurrentIndex(d->cbPort->findText("COM7"));
            QTest::mouseClick(d->pbOk, Qt::LeftButton);
        });
        window.aDevice->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(FaxConfig().port, QString("COM7"));
        QVERIFY(QFileInfo(spool).isDir());
        // Accepting the dialog is enough to search again; setupFax() is not called a second time.
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->modemFound(), 30000);
    }

    // Refusals of the send command.
    void sendRefusals()
    {
        FaxWindow window;
        window.show();
        // The refusals come in a fixed order: no row selected, then no usable number, then no
        // device. Each step below removes one cause so that the next one shows.
        DialogAnswer::press("OK");
        window.aSend->trigger();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择要发送的行"));
        // An empty number can be filed, since a caller may send none; it is refused only when the
        // fax is to be sent.
        const int id = addFax("", MessageModel::inboxType());
        Q_UNUSED(id);
        window.messageView()->refresh();
        QVERIFY(TestSupport::waitForList(window.messageView()->model()));
        window.messageView()->selectRow(0);
        DialogAnswer::press("OK");
        window.aSend->trigger();
        QCOMPARE(DialogAnswer::lastText(), QString("传真号码不正确!"));
        // With a number present only the device is missing: the port is COM9 and setupFax() was
        // never called.
        QVERIFY(exec("UPDATE message SET fax_num = '1'"));
        window.messageView()->refresh();
        QVERIFY(TestSupport::waitForList(window.messageView()->model()));
        window.messageView()->selectRow(0);
        DialogAnswer::press("OK");
        window.aSend->trigger();
        QCOMPARE(DialogAnswer::lastText(), QString("传真设备不可用"));
    }

    // A call rings in the window's notice; accepting it receives the fax.
    void incomingCallNotice()
    {
        usePort("COM1");
        const QString spool = FaxEngine::spoolFolder("COM1");
        FaxWindow window;
        window.show();
        window.setupFax();
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->modemFound(), 30000);
        QTRY_VERIFY(window.aAuto->isEnabled());
        // The caller's number is in place before the fax itself appears, so the modem finds it
        // when the call comes in.
        QVERIFY(writeFile(spool + "/inbox/c.cid", "NMBR = 0579-1234"));
        // Copied next to the inbox under another name and then renamed into it. A rename puts the
        // file there in one step, so the modem cannot pick up a half-written fax.
        QVERIFY(QFile::copy(fax, spool + "/c.part"));
        QVERIFY(QFile::rename(spool + "/c.part", spool + "/inbox/c.tiff"));
        // The number is part of the condition because the notice may be visible before the caller
        // is known.
        QTRY_VERIFY_WITH_TIMEOUT(window.notifyDialog() && window.notifyDialog()->isVisible()
                && window.notifyDialog()->leNumber->text() == "0579-1234",
            30000);
        QCOMPARE(window.notifyDialog()->leCustomer->text(), QString("金华门业"));
        QTest::mouseClick(window.notifyDialog()->pbYes, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(count("SELECT count(*) FROM message WHERE message_type = '收件'"), 1, 30000);
        // The new row appears without a refresh by the test: the window updates its list when the
        // fax is filed.
        QTRY_COMPARE(window.messageView()->model()->rowCount(), 1);
    }

    // One call shows one prompt, whatever windows show the fax state (the main window's and the print console's
    // status buttons and the fax window), and no prompt stays once the call is taken.
    void oneCallOnePrompt()
    {
        usePort("COM1");
        const QString spool = FaxEngine::spoolFolder("COM1");
        FaxMessageBox mainButton;
        mainButton.show();
        FaxMessageBox consoleButton;
        consoleButton.show();
        FaxWindow window;
        window.show();
        window.setupFax();
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->modemFound(), 30000);
        QTRY_VERIFY(window.aAuto->isEnabled());
        // The prompts visible now, out of the three that could appear. A dialog may not have been
        // made yet, so each pointer is checked first.
        auto prompts = [&] {
            QList<QWidget*> shown;
            for (QWidget* w : { static_cast<QWidget*>(mainButton.confirmDialog()),
                     static_cast<QWidget*>(consoleButton.confirmDialog()),
                     static_cast<QWidget*>(window.notifyDialog()) })
                if (w && w->isVisible())
                    shown << w;
            return shown;
        };
        QVERIFY(writeFile(spool + "/inbox/one.cid", "NMBR = 0579-1234"));
        QVERIFY(QFile::copy(fax, spool + "/one.part"));
        QVERIFY(QFile::rename(spool + "/one.part", spool + "/inbox/one.tiff"));
        QTRY_VERIFY_WITH_TIMEOUT(!prompts().isEmpty(), 30000);
        QCOMPARE(prompts().size(), 1);
        // The one prompt is that of a status button and not the fax window's own notice, so the
        // cast must succeed.
        auto* confirm = qobject_cast<FaxConfirmDlg*>(prompts().first());
        QVERIFY(confirm);
        QTRY_COMPARE(confirm->leFaxNum->text(), QString("0579-1234"));
        // Counted again once the number has arrived, as a second prompt could have opened in the
        // meantime.
        QCOMPARE(prompts().size(), 1);
        QTest::mouseClick(confirm->pbOk, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(count("SELECT count(*) FROM message WHERE message_type = '收件'"), 1, 30000);
        QVERIFY(prompts().isEmpty());
    }

    void errorTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The trailing x stands for a file name: the text is recognised by a part of it and need
        // not match as a whole.
        QTest::newRow("tiff") << "Error reading TIFF file x"
                              << "读取传真文件出错!";
        QTest::newRow("dial tone") << "NO DIALTONE"
                                   << "没有拨号音，可能是电话线没有插好!";
        QTest::newRow("incompatible") << "Incompatible TIFF"
                                      << "传真文件格式不兼容";
        // A text that is not known is shown as it came.
        QTest::newRow("other") << "BUSY"
                               << "BUSY";
    }
    void errorTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(FaxWindow::translateError(text), shown);
    }

    // The state cell of a fax the server tries again shows the server's text, from its start, inside the cell,
    // under every style the program offers, and again after the list is read anew.
    void stateCellShowsServerText_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("arthur") << "arthur";
        QTest::newRow("tradition") << "Fusion";
        QTest::newRow("simple") << "Windows";
    }
    void stateCellShowsServerText()
    {
        QFETCH(QString, style);
        // The name is kept and not the pointer, because QApplication deletes the old style when a
        // new one is set.
        const QString before = QApplication::style()->name();
        auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
        // The program's own style is an object of its class, which QApplication then owns. The
        // other two are made by Qt from their names.
        if (style == "arthur")
            QApplication::setStyle(new ArthurStyle);
        else
            QVERIFY(QApplication::setStyle(style));
        const int id = addFax("0571-1111", MessageModel::draftType());
        const QString retrying = "SLEEPING Busy signal detected, 已拨号 1/12 次, 下次 12-17 03:27";
        // The part after the tilde is the progress, so the delegate draws a bar at 0 with the
        // server's text as its caption.
        QVERIFY(MessageModel::setState(id, retrying + "~0"));
        MessageView view;
        view.resize(900, 300);
        view.filterByDate(QDate::currentDate());
        QVERIFY(TestSupport::waitForList(view.model()));
        view.showDraft();
        QVERIFY(TestSupport::waitForList(view.model()));
        view.show();
        // Only a window that is really on screen has its final layout, and the place of the cell
        // is measured from it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Returns what is written in the state cell of the first row, or a sentence saying what
        // went wrong. Such a sentence does not begin with the expected text, so the check fails
        // and prints it.
        const auto painted = [&](const QString& state) {
            const QModelIndex cell = view.model()->index(0, MessageModel::StateColumn);
            if (cell.data().toString() != state)
                return QString("the cell holds " + cell.data().toString());
            TextRecorder recorder(view.viewport()->size());
            // The recorder is as large as the viewport, so the recorded rectangles and
            // visualRect() share the same coordinates.
            view.viewport()->render(&recorder);
            const QRect rect = view.visualRect(cell);
            QString shown;
            for (const TextRecorder::Text& t : recorder.texts()) {
                const bool inCell = rect.contains(t.rect.center().toPoint());
                // One pixel on each side is allowed for, since toAlignedRect() rounds outwards to
                // whole pixels.
                const bool outOfCell = !rect.adjusted(-1, -1, 1, 1).contains(t.rect.toAlignedRect());
                // A text of the cell is written upright and stays in the cell.
                if (inCell && (t.turned || outOfCell))
                    return QString("\"%1\" drawn turned or out of the cell").arg(t.text);
                if (inCell)
                    shown += t.text;
            }
            return shown;
        };
        // A style may write the text twice (over the filled and the empty part of the bar): its first writing
        // counts, up to where it was cut short.
        const auto start = [](const QString& shown) { return shown.section(QChar(0x2026), 0, 0); };
        QString shown = painted(retrying + "~0");
        // Twelve characters reach past the word SLEEPING and its blank, three letters into the
        // reason, so the two texts of this test can be told apart.
        QVERIFY2(start(shown).size() >= 12 && retrying.startsWith(start(shown)), qPrintable(shown));

        const QString later = "SLEEPING Blocked by concurrent calls, 已拨号 2/12 次";
        QVERIFY(MessageModel::setState(id, later + "~0"));
        view.refresh();
        shown = painted(later + "~0");
        QVERIFY2(start(shown).size() >= 12 && later.startsWith(start(shown)), qPrintable(shown));
    }

    // A state shows a bar when it holds exactly one tilde and what follows is not negative. The
    // number after it is the value, and a missing or unreadable one counts as 0.
    void progressCells_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<int>("value");
        QTest::newRow("half") << "已发送 ~50" << true << 50;
        QTest::newRow("tilde alone") << "~" << true << 0;
        QTest::newRow("no number") << "x~abc" << true << 0;
        QTest::newRow("negative") << "x~-1" << false << 0;
        QTest::newRow("two tildes") << "a~1~2" << false << 0;
        QTest::newRow("none") << "发送成功!" << false << 0;
        // The value is passed on as it stands; progressOf() does not limit it to 100.
        QTest::newRow("over") << "x~150" << true << 150;
    }
    void progressCells()
    {
        QFETCH(QString, state);
        QFETCH(bool, bar);
        QFETCH(int, value);
        QString caption;
        int got = -1;
        QCOMPARE(MessageDelegate::progressOf(state, &caption, &got), bar);
        // Without a bar the value has no meaning, so only the result of the call is compared.
        if (bar)
            QCOMPARE(got, value);
    }

    // The fax window's end frees the device's settings record, once however often it is asked; the device's next
    // start reads the settings again.
    void windowEndReleasesSettings()
    {
        usePort("COM1");
        FaxThread* thread = FaxThread::instance();
        std::unique_ptr<Recorder> rec;
        startDevice(thread, rec, true);
        {
            // The window lives in this block alone. Its end is the first release of the settings.
            FaxWindow window;
            window.setupFax();
            QVERIFY(window.followsDevice());
        }
        // The second release, asked for when the window has already done it: it must change
        // nothing.
        thread->release();
        usePort("COM9");
        rec->found.clear();
        thread->restart();
        // With COM1 still remembered the modem would be found. The single false shows that the new
        // port was read from the file.
        QTRY_COMPARE_WITH_TIMEOUT(rec->found, QList<bool>({ false }), 30000);
        usePort("COM1");
        thread->restart();
        // The recorder was not cleared in between, so the list holds both searches in order.
        QTRY_COMPARE_WITH_TIMEOUT(rec->found, QList<bool>({ false, true }), 30000);
    }

    // The settings dialog: a typed port reopens as stored; OK saves first and closes only when the save worked.
    void modemSettings()
    {
        {
            ModemSetDlg dlg;
            // Typed and not picked, so the port need not be among those the list offers.
            dlg.cbPort->setEditText("COM12");
            dlg.rbClass10->setChecked(true);
            dlg.show();
            QTest::mouseClick(dlg.pbOk, Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // A new object reads the file again, so these values are what the dialog really saved.
        FaxConfig stored;
        QCOMPARE(stored.port, QString("COM12"));
        QCOMPARE(stored.faxClass, QString("class10"));
        ModemSetDlg again;
        QCOMPARE(again.cbPort->currentText(), QString("COM12"));
        QVERIFY(again.rbClass10->isChecked());
        QFile::remove(FaxConfig::filePath());
        // With a folder in the place of the file the save has to fail, and the dialog must stay
        // open to keep what was entered.
        QVERIFY(QDir().mkpath(FaxConfig::filePath()));
        again.show();
        DialogAnswer::press("OK");
        QTest::mouseClick(again.pbOk, Qt::LeftButton);
        QVERIFY(DialogAnswer::lastText().contains("无法保存设备参数"));
        QVERIFY(again.isVisible());
        // The folder has to go, or init() could not save the port for the next test.
        QVERIFY(QDir().rmdir(FaxConfig::filePath()));
    }

    // The status dock and the navigation panel's device states.
    void deviceStates()
    {
        FaxStatusPanel status;
        status.showMessage("x");
        QVERIFY(!status.animation());
        status.showScanning();
        QMovie* movie = status.animation();
        // Asked for twice, the scanning state keeps the animation it has: the same object is there
        // after the second call.
        status.showScanning();
        QCOMPARE(status.animation(), movie);
        QCOMPARE(status.lMsg->text(), QString("正在扫描设备..."));
        NaviMenuPanel navi;
        navi.showDeviceState(false);
        QCOMPARE(navi.lDeviceStateInfo->text(), QString("未找到设备"));
        navi.showScanning();
        // Red while the search runs, green once a device is found; the label's colour is compared
        // as the exact style text.
        QCOMPARE(navi.lDeviceStateInfo->styleSheet(), QString("color: rgb(255, 0, 0);"));
        navi.showDeviceState(true);
        QCOMPARE(navi.lDeviceStateInfo->styleSheet(), QString("color: rgb(0, 160, 0);"));
    }
};

QTEST_MAIN(TestFaxWindow)
#include "tst_faxwindow.moc"
