#include "transactionguard.h"

#include "retryingtransaction.h"

#include <QHash>
#include <QSqlError>

namespace {
struct State {
    int depth = 0;
    bool doomed = false;
};
QHash<QString, State>& states()
{
    static QHash<QString, State> s;
    return s;
}
}

TransactionGuard::TransactionGuard(const QSqlDatabase& db)
    : m_db(db)
    , m_key(db.connectionName())
{
    State& st = states()[m_key];
    if (st.depth == 0) {
        if (!m_db.transaction()) {
            qWarning("transaction could not begin: %s", qPrintable(m_db.lastError().text()));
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
    if (!m_db.commit()) {
        RetryingTransaction::noteFailure(m_db.lastError());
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

bool TransactionGuard::inTransaction(const QSqlDatabase& db)
{
    return states().value(db.connectionName()).depth > 0;
}
