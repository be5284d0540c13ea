#include "transactionguard.h"

#include "recordsql.h"
#include "retryingtransaction.h"
#include "sqltransaction.h"

#include <QHash>
#include <QSqlError>

namespace {
struct State {
    int depth = 0;
    bool doomed = false;
};
// Per thread: a connection is used only by the thread that opened it, and a worker's statements tell its
// own connection's state here while the window's thread opens and closes its transactions.
// Keyed by the connection's driver, which a statement knows (one driver per connection).
QHash<const QSqlDriver*, State>& states()
{
    thread_local QHash<const QSqlDriver*, State> s;
    return s;
}

// The kit's writes of several rows take this road too, as soon as the db layer is loaded, and its statements
// the door every statement of the program goes out through.
[[maybe_unused]] const bool kitRoad = [] {
    SqlTransaction::install([](const QSqlDatabase& db, const std::function<bool()>& work) {
        TransactionGuard guard(db);
        return guard.isActive() && work() && guard.commit();
    });
    SqlTransaction::installStatement([](QSqlQuery& q, const QString& sql, const QVariantList& values, QString* why) {
        if (RecordSql::run(q, sql, values))
            return true;
        if (why)
            *why = RecordSql::failureText();
        return false;
    });
    SqlTransaction::installFailureText([] { return RecordSql::failureText(); });
    return true;
}();
}

TransactionGuard::TransactionGuard(const QSqlDatabase& db)
    : m_db(db)
    , m_key(db.driver())
{
    State& st = states()[m_key];
    if (st.depth == 0) {
        if (!m_db.transaction()) {
            qWarning("transaction could not begin: %s", qPrintable(m_db.lastError().text()));
            RecordSql::noteFailed(m_db.lastError(), m_db);
            return;
        }
        st.doomed = false;
        m_outermost = true;
    }
    ++st.depth;
    m_active = true;
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done)
        rollback();
}

bool TransactionGuard::commit()
{
    if (!m_active || m_done)
        return false;
    m_done = true;
    State& st = states()[m_key];
    --st.depth;
    if (!m_outermost)
        return !st.doomed;
    if (st.doomed) {
        m_db.rollback();
        return false;
    }
    // A restore of the database replaces all of its data when it swaps the tables: what is saved while it runs is
    // refused, saying why, rather than lost at the swap without a word. A change alone meets the same check where
    // statements go out (RecordSql::execBound).
    if (RecordSql::restoreRuns(m_db.driver())) {
        m_db.rollback();
        RecordSql::noteRestoreRefused();
        return false;
    }
    if (!m_db.commit()) {
        RecordSql::noteFailed(m_db.lastError(), m_db);
        qWarning("commit failed: %s", qPrintable(m_db.lastError().text()));
        m_db.rollback();
        return false;
    }
    return true;
}

void TransactionGuard::rollback()
{
    if (!m_active || m_done)
        return;
    m_done = true;
    State& st = states()[m_key];
    --st.depth;
    if (m_outermost)
        m_db.rollback();
    else
        st.doomed = true;
}

void TransactionGuard::lockLost(bool serverRolledBack, const QSqlDatabase& db)
{
    auto it = states().find(db.driver());
    if (it == states().end() || it->depth == 0)
        return;
    it->doomed = true;
    if (serverRolledBack) {
        QSqlDatabase connection = db;
        connection.transaction();
    }
}

bool TransactionGuard::inTransaction(const QSqlDatabase& db)
{
    return inTransaction(db.driver());
}

bool TransactionGuard::inTransaction(const QSqlDriver* driver)
{
    return states().value(driver).depth > 0;
}
