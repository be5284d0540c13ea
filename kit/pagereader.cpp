#include "pagereader.h"

#include "progressjob.h"

#include <QSqlDatabase>
#include <QThread>

PageReader::PageReader(QObject* parent)
    : QObject(parent)
    , thread(new QThread(this))
    , worker(new QObject)
    , program(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).connectionName())
    , connection(QStringLiteral("pagereader-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
    , latest(std::make_shared<std::atomic<quint64>>(0))
{
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    thread->start();
}

PageReader::~PageReader()
{
    // The reads still queued are skipped; the connection goes on the thread that opened it, after a read
    // under way.
    forget();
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
    start(statement, true, done);
}

void PageReader::readPage(
    const QString& pageStatement, const std::function<void(const XSqlTabelModel::FirstPage&)>& done)
{
    start(pageStatement, false, done);
}

void PageReader::start(
    const QString& statement, bool first, const std::function<void(const XSqlTabelModel::FirstPage&)>& done)
{
    const quint64 number = ++asked;
    latest->store(number);
    reading = true;
    const QString name = connection;
    const QString from = program.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : program;
    const auto last = latest;
    QMetaObject::invokeMethod(worker, [this, number, statement, first, done, name, from, last] {
        if (last->load() != number)
            return;
        if (!QSqlDatabase::contains(name) && !openOwnConnection(from, name))
            QSqlDatabase::removeDatabase(name);
        XSqlTabelModel::FirstPage page;
        if (QSqlDatabase::contains(name)) {
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            page = first ? XSqlTabelModel::readFirstPage(db, statement) : XSqlTabelModel::readPage(db, statement);
        }
        // A connection that failed is opened again for the next read: the server may have come back.
        if (!page.ok && QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
        QMetaObject::invokeMethod(this, [this, number, page, done] {
            if (number != asked)
                return;
            reading = false;
            done(page);
        });
    });
}

void PageReader::forget()
{
    latest->store(++asked);
    reading = false;
}
