#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlDriver;

// One transaction around several records saved as one. Guards nest per connection: the outermost
// guard begins and commits; an inner guard joins its caller's transaction and never commits it.
// A guard destroyed without commit() rolls the whole transaction back, also when it is an inner one
// (its caller's commit() then fails), so a failure anywhere stores nothing.
class TransactionGuard {
public:
    explicit TransactionGuard(const QSqlDatabase& db = QSqlDatabase::database());
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Whether the transaction could be begun (or joined).
    bool isActive() const { return m_active; }
    // Outermost guard: COMMIT, false when it fails or an inner guard gave up. Inner guard: marks its
    // part done and returns whether the transaction is still good.
    bool commit();
    // Gives up: the outermost guard rolls back now, an inner one dooms the transaction.
    void rollback();
    // Whether a guard on this connection is open (a record saving alone may then rely on it).
    static bool inTransaction(const QSqlDatabase& db = QSqlDatabase::database());
    // The same for the connection of that driver (a statement knows its driver only).
    static bool inTransaction(const QSqlDriver* driver);
    // A statement of the open transaction lost a lock. The transaction can no longer commit: after a
    // deadlock the server has rolled it back already, so a new one is begun at once, and whatever the
    // work still runs before it gives up is held there and rolled back with it instead of being stored
    // statement by statement.
    static void lockLost(bool serverRolledBack, const QSqlDatabase& db = QSqlDatabase::database());

private:
    QSqlDatabase m_db;
    const QSqlDriver* m_key;
    bool m_outermost = false;
    bool m_active = false;
    bool m_done = false;
};
