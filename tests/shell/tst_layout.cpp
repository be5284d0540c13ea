/*
 * Checks that the main window's dock arrangement comes back from its layout file, and that an
 * unusable file leaves the default one. Each test builds real MainWindow objects around the single
 * file at MainWindow::layoutPath(). initTestCase captures a geometry and a state from a rearranged
 * window, init deletes the file before each test or data row, and the tests then write the file
 * themselves or let the window do it. The window restores while it is constructed, so a prepared
 * file must be in place first.
 */
#include "mainwindow.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QDockWidget>
#include <QFile>
#include <QtTest>

namespace {

QByteArray readLayout()
{
    QFile f(MainWindow::layoutPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check here returns from this helper only: the calling test is marked failed but runs
// on.
void writeLayout(const QByteArray& bytes)
{
    QFile f(MainWindow::layoutPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The layout file is one length byte, the geometry, then the state up to the end. The byte holds 0
// to 255: a geometry of 300 bytes would be stored as 44, which is why initTestCase checks the
// size.
QByteArray record(const QByteArray& geometry, const QByteArray& state)
{
    return QByteArray(1, char(uchar(geometry.size()))) + geometry + state;
}

// The default arrangement: customer dock on the right, cutting-list dock hidden behind the steps.
bool isDefault(MainWindow& w)
{
    // isHidden also answers for docks in a window not yet shown, where isVisible would be false
    // for both.
    return w.dockWidgetArea(w.customerPanel) == Qt::RightDockWidgetArea && w.outItemPanel->isHidden()
        && !w.deliveryPanel->isHidden();
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private:
    QByteArray geometry;
    QByteArray state;

private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName("tramb");
        // A layout that differs from the default one, in a window larger than the docks need.
        QFile::remove(MainWindow::layoutPath());
        MainWindow w;
        w.show();
        w.addDockWidget(Qt::LeftDockWidgetArea, w.customerPanel);
        w.deliveryPanel->hide();
        w.resize(800, 600);
        geometry = w.saveGeometry();
        state = w.saveState(0);
        QVERIFY(geometry.size() < 256);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        QFile::remove(MainWindow::layoutPath());
        // Saving the layout names every tool bar and dock: none may lack its object name.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("objectName")));
    }

    void savedLayoutRoundTrips()
    {
        {
            // The block destroys the first window before the second is made, so the second can
            // have its arrangement only from the file.
            MainWindow w;
            w.show();
            QVERIFY(isDefault(w));
            w.addDockWidget(Qt::LeftDockWidgetArea, w.customerPanel);
            w.deliveryPanel->hide();
            w.saveLayout();
        }
        const QByteArray bytes = readLayout();
        QVERIFY(bytes.size() > 1);
        MainWindow again;
        again.show();
        QCOMPARE(again.dockWidgetArea(again.customerPanel), Qt::LeftDockWidgetArea);
        QVERIFY(again.deliveryPanel->isHidden());
    }

    void confirmedExitWritesTheFile()
    {
        MainWindow w;
        w.show();
        DialogAnswer::press("是(Y)");
        // The exit question comes once the close is done; a yes closes again.
        w.close();
        QVERIFY(DialogAnswer::settled());
        QTRY_VERIFY(!w.isVisible());
        const QByteArray bytes = readLayout();
        QVERIFY(!bytes.isEmpty());
        // Without uchar, a length above 127 would turn negative where char is signed: 200 would
        // read as -56.
        const int n = uchar(bytes.at(0));
        QCOMPARE(bytes.mid(1, n), w.saveGeometry());
        QCOMPARE(bytes.mid(1 + n), w.saveState(0));
    }

    void declinedExitKeepsTheWindowAndWritesNothing()
    {
        MainWindow w;
        w.show();
        DialogAnswer::press("否(N)");
        QVERIFY(!w.close());
        QVERIFY(DialogAnswer::settled());
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(MainWindow::layoutPath()));
    }

    void shorterRecordReplacesLongerFile()
    {
        // If the save did not cut the old file, leftover x bytes would follow the state and the
        // comparison would fail.
        writeLayout(QByteArray(5000, 'x'));
        MainWindow w;
        w.show();
        w.saveLayout();
        QCOMPARE(readLayout(), record(w.saveGeometry(), w.saveState(0)));
    }

    void unusableFileGivesDefaultLayout_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("restored");
        // 1: the saved geometry is applied, 0: it is not, -1: either way
        QTest::addColumn<int>("geometryApplied");
        QTest::newRow("empty file") << QByteArray() << false << 0;
        QTest::newRow("length only") << QByteArray(1, char(geometry.size())) << false << 0;
        QTest::newRow("length larger than the file") << QByteArray(1, char(200)) + geometry.left(20) << false << 0;
        QTest::newRow("no state block") << record(geometry, QByteArray()) << false << 0;
        QTest::newRow("damaged geometry") << record(QByteArray(geometry.size(), '\x7f'), state) << false << 0;
        // Geometry and state succeed or fail separately: here the window takes its 800 by 600 size
        // while the docks stay in the default arrangement.
        QTest::newRow("damaged state") << record(geometry, QByteArray(40, '\x01')) << false << 1;
        // The length byte no longer marks where the geometry ends, so only the dock arrangement is
        // checked, not the size.
        QTest::newRow("wrong length") << QByteArray(1, char(255)) + geometry + state << false << -1;
        QTest::newRow("random bytes") << QByteArray::fromHex("05deadbeef00ff10203040") << false << 0;
        QTest::newRow("usable") << record(geometry, state) << true << 1;
    }
    void unusableFileGivesDefaultLayout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, restored);
        QFETCH(int, geometryApplied);
        writeLayout(bytes);
        MainWindow w;
        QCOMPARE(!isDefault(w), restored);
        if (geometryApplied >= 0)
            QCOMPARE(w.size() == QSize(800, 600), geometryApplied == 1);
    }

    void undoLayoutThenNoWritesNothingOnExit()
    {
        writeLayout(record(geometry, state));
        MainWindow w;
        w.show();
        QVERIFY(!isDefault(w));
        DialogAnswer::press("否(N)");
        w.actionUndoLayout->trigger();
        QVERIFY(!QFile::exists(MainWindow::layoutPath()));
        QVERIFY(w.isVisible());
        DialogAnswer::press("是(Y)");
        w.close();
        QVERIFY(DialogAnswer::settled());
        QTRY_VERIFY(!w.isVisible());
        // A normal confirmed exit writes the file. After an undo it must stay absent, or the next
        // window would bring the discarded arrangement back.
        QVERIFY(!QFile::exists(MainWindow::layoutPath()));
        MainWindow next;
        next.show();
        QVERIFY(isDefault(next));
    }

    void undoLayoutThenYesClosesAfterTheExitQuestion()
    {
        writeLayout(record(geometry, state));
        MainWindow w;
        w.show();
        // The first yes answers the undo's own question, the second the exit question that follows
        // it.
        DialogAnswer::press("是(Y)");
        DialogAnswer::press("是(Y)");
        w.actionUndoLayout->trigger();
        QVERIFY(DialogAnswer::settled());
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(!QFile::exists(MainWindow::layoutPath()));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
