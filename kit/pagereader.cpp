#include "pagereader.h"

#include "progressjob.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

qlonglong sessionOf(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : -1;
}

bool stopStatementOf(qlonglong session, const QString& programConnection)
{
    if (session <= 0)
        return false;
    const QSqlDatabase db = QSqlDatabase::database(
        programConnection.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : programConnection, false);
    if (!db.isOpen())
        return false;
    QSqlQuery kill(db);
    kill.prepare(QStringLiteral("KILL QUERY ?"));
    kill.addBindValue(session);
    if (kill.exec())
        return true;
    qWarning("a reader's statement under way not stopped: %s", qPrintable(kill.lastError().text()));
    return false;
}

PageReader::PageReader(QObject* parent)
    : QObject(parent)
    , thread(new QThread(this))
    , worker(new QObject)
    , program(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).connectionName())
    , connection(QStringLiteral("pagereader-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
    , latest(std::make_shared<std::atomic<quint64>>(0))
    , session(std::make_shared<std::atomic<qlonglong>>(-1))
    , running(std::make_shared<std::atomic<bool>>(false))
    , closing(std::make_shared<std::atomic<bool>>(false))
{
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    thread->start();
}

PageReader::~PageReader()
{
    // The reads still queued are skipped. A statement under way may wait for a table another session holds,
    // for as long as that session pleases: it is stopped from the program's connection, so that the reader
    // goes at once. The connection goes on the thread that opened it.
    forget();
    closing->store(true);
    if (running->load())
        stopStatementOf(session->load(), program);
    const QString name = connection;
    QMetaObject::invokeMethod(
        worker,
        [name] {
            if (QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
        },
        Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
}

void PageReader::read(const QString& statement, const std::function<void(const XSqlTabelModel::FirstPage&)>& done)
{
    start(statement, Kind::First, done);
}

void PageReader::readPage(
    const QString& pageStatement, const std::function<void(const XSqlTabelModel::FirstPage&)>& done)
{
    start(pageStatement, Kind::Later, done);
}

void PageReader::readAside(
    const QString& pageStatement, const std::function<void(const XSqlTabelModel::FirstPage&)>& done)
{
    start(pageStatement, Kind::Aside, done);
}

void PageReader::start(
    const QString& statement, Kind kind, const std::function<void(const XSqlTabelModel::FirstPage&)>& done)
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
    const auto id = session;
    const auto busy = running;
    const auto gone = closing;
    QMetaObject::invokeMethod(worker, [this, number, aside, kind, statement, done, name, from, last, id, busy, gone] {
        const bool skipped = gone->load() || (!aside && last->load() != number);
        XSqlTabelModel::FirstPage page;
        page.statement = statement;
        if (!skipped) {
            // A connection the server ended while it waited for this read (a night over its idle limit, a
            // restart) is opened again before the read, which would otherwise fail on it.
            if (QSqlDatabase::contains(name) && endedWhileIdle(QSqlDatabase::database(name, false)))
                QSqlDatabase::removeDatabase(name);
            if (!QSqlDatabase::contains(name)) {
                id->store(-1);
                if (openOwnConnection(from, name))
                    id->store(sessionOf(QSqlDatabase::database(name, false)));
                else
                    QSqlDatabase::removeDatabase(name);
            }
            if (QSqlDatabase::contains(name)) {
                const QSqlDatabase db = QSqlDatabase::database(name, false);
                // Marked as running before the last look at whether the reader goes: either the reader sees
                // it running and stops it, or it is not started.
                busy->store(true);
                if (gone->load()) {
                    busy->store(false);
                    return;
                }
                page = kind == Kind::First ? XSqlTabelModel::readFirstPage(db, statement)
                                           : XSqlTabelModel::readPage(db, statement);
                busy->store(false);
            } else {
                page.error = QSqlError(QStringLiteral("no connection for the list's reader"), QString(),
                    QSqlError::ConnectionError);
            }
            // A connection that failed is opened again for the next read: the server may have come back, or
            // the session was ended.
            if (!page.ok && QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
        }
        if (skipped)
            return;
        QMetaObject::invokeMethod(this, [this, number, aside, page, done] {
            if (!aside) {
                if (number != asked)
                    return;
                reading = false;
            }
            done(page);
        });
    });
}

void PageReader::forget()
{
    latest->store(++asked);
    reading = false;
}
