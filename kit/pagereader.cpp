#include "pagereader.h"

#include "progressjob.h"
#include "runningstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

PageReader::PageReader(QObject* parent)
    : QObject(parent)
    , thread(new QThread)
    , worker(new QObject)
    , program(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).connectionName())
    , connection(workerConnectionName(QStringLiteral("pagereader")))
    , latest(std::make_shared<std::atomic<quint64>>(0))
    , running(std::make_shared<RunningStatement>())
{
    worker->moveToThread(thread);
    thread->start();
}

PageReader::~PageReader()
{
    // The reads still queued are skipped. A statement under way may wait for a table another session holds, or
    // for a server that stopped answering: its link is cut on the reader's side, and the thread ends on its own,
    // so that the window goes at once. The connection goes on the thread that opened it.
    forget();
    running->cut();
    const QString name = connection;
    endWithoutWaiting(thread, worker, [name] {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
    });
}

void PageReader::read(const QString& statement, const std::function<void(XSqlTabelModel::FirstPage&)>& done)
{
    start(statement, {}, Kind::First, done);
}

void PageReader::readPage(const QString& pageStatement, const std::function<void(XSqlTabelModel::FirstPage&)>& done)
{
    start(pageStatement, {}, Kind::Later, done);
}

void PageReader::readAside(const QString& pageStatement, const std::function<void(XSqlTabelModel::FirstPage&)>& done)
{
    start(pageStatement, {}, Kind::Aside, done);
}

void PageReader::readAside(const QString& pageStatement, const QVariantList& values,
    const std::function<void(XSqlTabelModel::FirstPage&)>& done)
{
    start(pageStatement, values, Kind::Aside, done);
}

void PageReader::start(const QString& statement, const QVariantList& values, Kind kind,
    const std::function<void(XSqlTabelModel::FirstPage&)>& done)
{
    const bool aside = kind == Kind::Aside;
    quint64 number = 0;
    if (!aside) {
        number = ++asked;
        latest->store(number);
        reading = true;
    }
    const QString name = connection;
    const QString from = program.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : program;
    const auto last = latest;
    const auto run = running;
    QMetaObject::invokeMethod(worker, [this, number, aside, kind, statement, values, done, name, from, last, run] {
        if (run->gone() || (!aside && last->load() != number))
            return;
        XSqlTabelModel::FirstPage page;
        page.statement = statement;
        // A connection the server ended while it waited for this read (a night over its idle limit, a restart) is
        // opened again before the read, which would otherwise fail on it.
        if (QSqlDatabase::contains(name) && endedWhileIdle(QSqlDatabase::database(name, false)))
            QSqlDatabase::removeDatabase(name);
        if (!QSqlDatabase::contains(name) && !openOwnConnection(from, name))
            QSqlDatabase::removeDatabase(name);
        if (QSqlDatabase::contains(name)) {
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            // Not started once the reader went; cut at once if it goes meanwhile.
            if (!run->begin(db))
                return;
            page = kind == Kind::First ? XSqlTabelModel::readFirstPage(db, statement)
                                       : XSqlTabelModel::readPage(db, statement, values);
            run->end();
        } else {
            page.error = QSqlError(
                QStringLiteral("no connection for the list's reader"), QString(), QSqlError::ConnectionError);
        }
        // A connection that failed is opened again for the next read: the server may have come back, or the
        // session was ended.
        if (!page.ok && QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
        run->whileOwnerLives([&] {
            // Moved, not copied: a page of thousands of rows is handed to the window's thread whole.
            QMetaObject::invokeMethod(this, [this, number, aside, page = std::move(page), done]() mutable {
                if (!aside) {
                    if (number != asked)
                        return;
                    reading = false;
                }
                done(page);
            });
        });
    });
}

void PageReader::forget()
{
    latest->store(++asked);
    reading = false;
}
