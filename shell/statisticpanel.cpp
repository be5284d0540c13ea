#include "statisticpanel.h"

#include "numberfield.h"
#include "orderstatistics.h"
#include "ownconnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <utility>

StatisticPanel::StatisticPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
}

StatisticPanel::~StatisticPanel()
{
    // The sums under way write into a result the thread owns; the thread must end before the dock goes.
    if (m_running) {
        *m_stop = true;
        m_running->wait();
        delete m_running;
    }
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
    if (m_running)
        *m_stop = true;
    else
        startNext();
}

void StatisticPanel::startNext()
{
    const QList<int> given = std::exchange(m_next, {});
    const QString statement = std::exchange(m_nextStatement, {});
    m_hasNext = false;
    const QString program = QSqlDatabase::database().connectionName();
    auto totals = std::make_shared<OrderTotals>();
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stop = stop;
    QThread* thread = QThread::create([given, statement, program, totals, stop] {
        withOwnConnection(program, [&](QSqlDatabase& db) {
            QList<int> ids = given;
            if (!statement.isEmpty()) {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                if (!query.exec(statement)) {
                    // No figures are better than figures of some orders: the fields show nothing.
                    qWarning("orders of the brief statistics not read: %s", qPrintable(query.lastError().text()));
                    *totals = OrderTotals {};
                    return true;
                }
                while (query.next() && !*stop)
                    ids << query.value(0).toInt();
            }
            *totals = OrderStatistics::compute(ids, db, stop.get());
            return true;
        });
    });
    m_running = thread;
    connect(thread, &QThread::finished, this, [this, thread, totals] {
        thread->deleteLater();
        m_running = nullptr;
        if (m_hasNext)
            startNext();
        else
            showTotals(*totals);
    });
    thread->start();
}

void StatisticPanel::showTotals(const OrderTotals& totals)
{
    // Money at the money precision with its decimals; the quantity as a figure people read, never in
    // exponent form.
    leMoneySum->setText(NumberField::money(totals.moneySum));
    leMoneyGet->setText(NumberField::money(totals.moneyGet));
    leMoneyLeft->setText(NumberField::money(totals.moneySum - totals.moneyGet));
    leArea->setText(NumberField::significant(totals.quantity));
    leDoorCount->setText(QString::number(totals.doorCount));
    leDoorSuit->setText(QString::number(totals.doorSuit));
    emit statisticShown();
}
