#include "statisticpanel.h"

#include "moneytext.h"
#include "orderstatistics.h"
#include "ownconnection.h"
#include "recordsql.h"
#include "runningstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <memory>
#include <utility>

// Lives on the dock's thread and keeps the dock's connection there between lists.
class StatisticWorker : public QObject {
public:
    // The figures of the orders given, or of those the statement lists, on the dock's connection: opened at
    // the first list, and anew when the program's connection now goes elsewhere or the server dropped it
    // (a restart, a connection closed after a long idle time): then the figures are read once more on the
    // new one. Totals marked as not read when they cannot be read: the dock then shows no figure.
    OrderTotals sum(const QString& program, const QStringList& target, const QList<int>& given,
        const QString& statement, const std::atomic_bool* stop)
    {
        for (int attempt = 0; attempt < 2 && !running->gone(); ++attempt) {
            if (m_connection && m_target != target)
                m_connection.reset();
            if (!m_connection) {
                m_connection = std::make_unique<OwnConnection>(program);
                m_target = target;
                if (!m_connection->isOpen()) {
                    m_connection.reset();
                    return {};
                }
            }
            // Not started once the dock went; cut at once if it goes meanwhile.
            if (!running->begin(m_connection->database()))
                return {};
            bool linkLost = false;
            const OrderTotals totals = read(m_connection->database(), given, statement, stop, &linkLost);
            running->end();
            if (!linkLost)
                return totals;
            m_connection.reset();
        }
        return {};
    }
    // Closes the connection, on the dock's thread, before the thread ends.
    void close() { m_connection.reset(); }
    // What the dock's connection runs now, cut when the dock goes.
    const std::shared_ptr<RunningStatement> running = std::make_shared<RunningStatement>();

private:
    static OrderTotals read(QSqlDatabase& db, const QList<int>& given, const QString& statement,
        const std::atomic_bool* stop, bool* linkLost)
    {
        QList<int> ids = given;
        if (!statement.isEmpty()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.exec(statement)) {
                // No figures are better than figures of some orders: the fields show nothing.
                qWarning("orders of the brief statistics not read: %s", qPrintable(query.lastError().text()));
                *linkLost = RecordSql::isUnreachable(query.lastError());
                return {};
            }
            while (query.next() && !*stop)
                ids << query.value(0).toInt();
        }
        const OrderTotals totals = OrderStatistics::compute(ids, db, stop);
        // This thread's own last statement: the window's statements meanwhile do not answer here.
        *linkLost = RecordSql::lastServerUnreachable();
        return totals;
    }

    std::unique_ptr<OwnConnection> m_connection;
    // Where the program's connection went when the dock's was opened.
    QStringList m_target;
};

StatisticPanel::StatisticPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
}

StatisticPanel::~StatisticPanel()
{
    if (!m_thread)
        return;
    // The sums under way stop: a statement may wait for a table another session holds, or for a server that
    // stopped answering, so its link is cut on the dock's side and the thread ends on its own, closing the
    // connection there. The dock (and the main window with it) goes at once.
    if (m_stop)
        *m_stop = true;
    m_worker->running->cut();
    StatisticWorker* worker = m_worker;
    endWithoutWaiting(m_thread, worker, [worker] { worker->close(); });
}

QString StatisticPanel::joinIds(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

void StatisticPanel::showStatistic(const QList<int>& orderIds)
{
    askFor(orderIds, QString());
}

void StatisticPanel::setOrdersListedBy(const QString& idsStatement)
{
    askFor({}, idsStatement);
}

void StatisticPanel::askFor(const QList<int>& ids, const QString& statement)
{
    m_next = ids;
    m_nextStatement = statement;
    m_hasNext = true;
    // A run under way stops at its next batch, for nothing, and then the last list asked for starts.
    if (m_computing)
        *m_stop = true;
    else
        startNext();
}

void StatisticPanel::startNext()
{
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("statistics"));
        m_worker = new StatisticWorker;
        m_worker->moveToThread(m_thread);
        m_thread->start();
    }
    const QList<int> given = std::exchange(m_next, {});
    const QString statement = std::exchange(m_nextStatement, {});
    m_hasNext = false;
    const QSqlDatabase db = QSqlDatabase::database();
    const QString program = db.connectionName();
    const QStringList target { db.driverName(), db.hostName(), QString::number(db.port()), db.databaseName(),
        db.userName(), db.connectOptions() };
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stop = stop;
    m_computing = true;
    StatisticWorker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [this, worker, program, target, given, statement, stop] {
        const OrderTotals totals = worker->sum(program, target, given, statement, stop.get());
        // Delivered on the dock's thread while the dock lives.
        worker->running->whileOwnerLives([&] {
            QMetaObject::invokeMethod(
                this,
                [this, totals] {
                    m_computing = false;
                    if (m_hasNext)
                        startNext();
                    else
                        showTotals(totals);
                },
                Qt::QueuedConnection);
        });
    });
}
void StatisticPanel::showTotals(const OrderTotals& totals)
{
    // Money at the money precision with its decimals; the quantity as a figure people read, never in
    // exponent form. Figures that could not be read show nothing, never 0 or the last list's.
    for (QLineEdit* figure : { leMoneySum, leMoneyGet, leMoneyLeft, leArea, leDoorCount, leDoorSuit })
        figure->clear();
    if (totals.moneyRead) {
        leMoneySum->setText(MoneyText::money(totals.moneySum));
        leMoneyGet->setText(MoneyText::money(totals.moneyGet));
        leMoneyLeft->setText(MoneyText::money(totals.moneySum - totals.moneyGet));
    }
    if (totals.linesRead) {
        leArea->setText(MoneyText::significant(totals.quantity));
        leDoorCount->setText(QString::number(totals.doorCount));
        leDoorSuit->setText(QString::number(totals.doorSuit));
    }
    emit statisticShown();
}
