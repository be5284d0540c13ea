// Times the design catalogue on 2,000 designs with 50 KB pictures: how long the catalogue dialog
// takes to show its first tiles (with and without the picture cache filled), how long the order
// entry form's picker takes to open on a stored line's design far down the list (and the memory
// it grows by), and each keystroke of the name search. The bytes the server
// sends during the keystrokes show whether any picture was read again. Floors measured in the
// same run: the bare id query of one keystroke, and reading every picture once.
// Uses the server of $QUARN_TESTSERVER, or starts a private one for the run.

#include "benchsupport.h"
#include "designbox.h"
#include "designdlg.h"
#include "designmodel.h"
#include "designview.h"
#include "globalparam.h"
#include "listpages.h"
#include "programdir.h"
#include "shippedschema.h"
#include "usermodel.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {

constexpr int designCount = 2000;

// A PNG of about 50 KB: noise does not compress.
QByteArray picture(int seed)
{
    QImage image(130, 130, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool fill(qint64* pictureBytes)
{
    QList<QByteArray> pictures;
    for (int i = 0; i < 20; ++i)
        pictures << picture(i);
    *pictureBytes = 0;
    const QStringList groups { "推拉窗", "平开窗", "平开门", "推拉门", "折叠门", "格条计算", "阳光房", "纱窗" };
    QSqlDatabase::database().transaction();
    for (int start = 0; start < designCount; start += 50) {
        QSqlQuery q;
        QStringList marks;
        for (int i = start; i < start + 50; ++i)
            marks << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
        q.prepare(QStringLiteral("INSERT INTO `design` (`name`, `script`, `script_ext`, `picture`, `tag`, `priority`, "
                                 "`group`) VALUES ")
            + marks.join(QLatin1Char(',')));
        for (int i = start; i < start + 50; ++i) {
            const QString group = groups.at(i % groups.size());
            q.addBindValue(QStringLiteral("%1 %2 型号%3").arg(group).arg(i % 97).arg(i, 4, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("宽度 = 输入宽度();\n高度 = 输入高度();\n输出框料(宽度, 2);\n").repeated(20));
            q.addBindValue(QString());
            q.addBindValue(pictures.at(i % pictures.size()));
            *pictureBytes += pictures.at(i % pictures.size()).size();
            q.addBindValue(QStringLiteral("<p>%1 标签</p>").arg(i));
            q.addBindValue(double(i / groups.size()));
            q.addBindValue(group);
        }
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return QSqlDatabase::database().commit();
}

qint64 bytesSent()
{
    QSqlQuery q(QStringLiteral("SHOW SESSION STATUS LIKE 'Bytes_sent'"));
    return q.next() ? q.value(1).toLongLong() : -1;
}

// Resident memory of the process in kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Waits until the designs and tile rows the grid asked for on its list's own thread are in.
void waitForDesigns(DesignView* view)
{
    while (ListPages::readingRows(view->listModel()))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Opens the catalogue as the main window does and measures until its first tiles are painted.
void openCatalogue(const char* label)
{
    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    auto* dlg = new DesignDlg;
    dlg->resize(978, 513);
    dlg->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 0);
    auto* view = dlg->findChild<DesignView*>(QStringLiteral("view"));
    waitForDesigns(view);
    view->viewport()->repaint();
    const double first = timer.nsecsElapsed() / 1e6;
    std::printf("catalogue %s: %d designs, first tiles shown %.0f ms, %d tiles built, memory +%.1f MB\n", label,
        view->designCount(), first, view->builtTileCount(), (residentKb() - before) / 1024.0);
    delete dlg;
}

// The order entry form's picker: one catalogue kept for the form, opened on the design of the line
// in the form's tile (the stored line's design), again and again as lines are opened.
void pickerOnStoredLines(const QList<int>& designs)
{
    const long before = residentKb();
    auto* dlg = new DesignDlg;
    dlg->setKeepOpen(false);
    dlg->resize(978, 513);
    auto* view = dlg->findChild<DesignView*>(QStringLiteral("view"));
    QList<double> times;
    for (int design : designs) {
        QElapsedTimer timer;
        timer.start();
        dlg->selectDesign(design);
        dlg->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 0);
        view->viewport()->repaint();
        times << timer.nsecsElapsed() / 1e6;
        dlg->hide();
    }
    QStringList shown;
    for (double t : times)
        shown << QString::number(t, 'f', 0);
    std::printf("picker opened on a stored line's design (%d openings, designs at places %d..%d of %d): %s ms; "
                "slowest %.0f ms; %d tiles built; memory +%.1f MB\n",
        int(designs.size()), int(DesignModel::getAllIds().indexOf(designs.first())),
        int(DesignModel::getAllIds().indexOf(designs.last())), view->designCount(),
        qPrintable(shown.join(QLatin1Char(' '))), *std::max_element(times.begin(), times.end()), view->builtTileCount(),
        (residentKb() - before) / 1024.0);
    delete dlg;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);

    // A program folder of its own, so that the picture cache starts empty.
    makeProgramFolder(home.path());
    Server server;
    if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench_design")))
        return 1;
    {
        QSqlDatabase db = QSqlDatabase::database();
        QString error;
        if (!ShippedSchema::create(db, QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    reloadGlobalParameters();
    UserModel::currentUser()->loadByName(UserModel::superUserName());

    QElapsedTimer timer;
    timer.start();
    qint64 pictureBytes = 0;
    if (!fill(&pictureBytes))
        return 1;
    std::printf("fill %d designs, %.1f MB of pictures (%.0f KB each): %.2f s\n", designCount, pictureBytes / 1e6,
        pictureBytes / 1024.0 / designCount, timer.elapsed() / 1000.0);

    // Floors: the id query behind one keystroke, and reading every picture once.
    QList<double> floors;
    for (int i = 0; i < 10; ++i) {
        timer.restart();
        DesignModel::getIdsByName(QStringLiteral("型号1"));
        floors << timer.nsecsElapsed() / 1e6;
    }
    timer.restart();
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        Bench::must(q.exec(QStringLiteral("SELECT `picture` FROM `design`")), q);
        while (q.next())
            q.value(0);
    }
    std::printf("floor: id query of a name search (median of 10) %.2f ms; reading all pictures once %.0f ms\n",
        median(floors), timer.nsecsElapsed() / 1e6);

    {
        // The cost of one tile alone: building it loads its design and its picture.
        QWidget parent;
        const QList<int> ids = DesignModel::getAllIds();
        timer.restart();
        for (int i = 0; i < 200; ++i)
            new DesignBox(ids.at(i), &parent);
        std::printf("200 tiles built on a hidden parent: %.1f ms per tile\n", timer.nsecsElapsed() / 1e6 / 200);
        QDir(DesignModel::picCacheDir()).removeRecursively();
        QDir().mkpath(DesignModel::picCacheDir());
    }
    openCatalogue("with an empty picture cache");
    openCatalogue("with the picture cache filled");
    {
        // Floor of one opening: the id list of the catalogue and the rows of the tiles in view
        // (a view of 978 x 513 shows three rows of three; one row more on either side).
        const QList<int> all = DesignModel::getAllIds();
        QList<double> opening;
        for (int i = 0; i < 10; ++i) {
            timer.restart();
            DesignModel::getAllIds();
            QSqlQuery q;
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT `name`, `script`, `script_ext`, `picture`, `tag`, `priority`, `group` "
                                     "FROM `design` WHERE `id` = ?"));
            for (int k = 0; k < 15; ++k) {
                q.bindValue(0, all.at(1500 + k + i));
                Bench::must(q.exec(), q);
                while (q.next())
                    q.value(3);
            }
            opening << timer.nsecsElapsed() / 1e6;
        }
        std::printf("floor of one picker opening: all ids + 15 design rows with pictures (median of 10) %.1f ms\n",
            median(opening));
        pickerOnStoredLines({ all.at(1900), all.at(1200), all.at(1999), all.at(300), all.at(1901) });
    }

    // Keystrokes in the name search, each measured until the grid is painted again.
    auto* dlg = new DesignDlg;
    dlg->resize(978, 513);
    dlg->show();
    auto* view = dlg->findChild<DesignView*>(QStringLiteral("view"));
    QApplication::processEvents();
    auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("leSearchName"));
    const QString typed = QStringLiteral("平开窗 1 型号00");
    const qint64 sentBefore = bytesSent();
    const int tilesBefore = int(dlg->findChildren<DesignBox*>().size());
    QList<double> keys;
    QList<int> shown;
    // Each step changes the text by one character, as a keystroke does.
    for (int i = 1; i <= typed.size(); ++i) {
        timer.restart();
        name->setText(typed.left(i));
        view->viewport()->repaint();
        keys << timer.nsecsElapsed() / 1e6;
        // What the window's thread did for the key is measured; the designs come from the list's own thread.
        waitForDesigns(view);
        shown << view->designCount();
    }
    for (int i = typed.size() - 1; i >= 0; --i) {
        timer.restart();
        name->setText(typed.left(i));
        view->viewport()->repaint();
        keys << timer.nsecsElapsed() / 1e6;
        // What the window's thread did for the key is measured; the designs come from the list's own thread.
        waitForDesigns(view);
        shown << view->designCount();
    }
    const qint64 sent = bytesSent() - sentBefore;
    const int tilesBuilt = int(dlg->findChildren<DesignBox*>().size()) - tilesBefore;
    QStringList counts;
    for (int n : shown)
        counts << QString::number(n);
    std::printf("name search, %d keystrokes typed and deleted: median %.1f ms, slowest %.1f ms per keystroke\n",
        int(keys.size()), median(keys), *std::max_element(keys.begin(), keys.end()));
    std::printf("  tiles shown after each: %s\n", qPrintable(counts.join(QLatin1Char(' '))));
    std::printf("  tiles built (design rows read) during all keystrokes: %d; bytes the server sent: %lld, the id "
                "lists (one picture is about %lld)\n",
        tilesBuilt, sent, pictureBytes / designCount);
    delete dlg;

    run(QStringLiteral("DROP DATABASE quarn_bench_design"));
    return 0;
}
