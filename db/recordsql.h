#pragma once

#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QSqlQuery;

// The few statement shapes that records and lists run on the default connection. Values are
// always bound; only ids (integers) and identifiers from code are formatted into statement texts.
class RecordSql {
public:
    enum Result {
        Done,
        // the UPDATE ran but its row is gone (deleted elsewhere)
        RowMissing,
        Failed,
    };

    // Runs a prepared statement with the values bound in order; the first row's values go to row.
    // False when the statement fails or yields no row.
    static bool loadRow(const QString& sql, const QVariantList& values, QVariantList* row);
    // INSERT when *id < 0 (then *id takes the new row's id), else UPDATE of that id.
    // An UPDATE that matches no row of table is reported as RowMissing.
    static Result write(const QString& table, const QString& insertSql, const QString& updateSql, int* id,
        const QVariantList& values, QString* nativeError = nullptr);
    static bool exec(const QString& sql, const QVariantList& values = QVariantList());
    // Runs the statement on q's connection with the values in place of its ? placeholders, in order: as
    // text with each value quoted and escaped by the client library (one round trip), or, for a value
    // with no literal form, prepared and bound. Every statement of this class runs so.
    static bool execBound(QSqlQuery& q, const QString& sql, const QVariantList& values);
    // The first column of the first row; invalid when the statement fails or yields no row.
    static QVariant value(const QString& sql, const QVariantList& values = QVariantList());
    // First column of every row, in the order the database sends them.
    static QStringList column(const QString& sql, const QVariantList& values = QVariantList());
    static QList<int> ids(const QString& sql, const QVariantList& values = QVariantList());
    // Runs a statement forward only and hands on each row; false when it fails. Reading many records
    // with one statement instead of one statement a record.
    static bool forEachRow(
        const QString& sql, const QVariantList& values, const std::function<void(const QSqlQuery&)>& row);
    // "?, ?, ?" for an IN list of n bound values.
    static QString marks(int n);
    // The ids as bound values, each id once, in first-seen order.
    static QVariantList distinctIds(const QList<int>& ids);

    static bool rowExists(const QString& table, int id);
    // The driver's text of the last failed statement run through this class, for the "why" under a message.
    static QString lastError();
    // Whether the last statement run through this class failed (rather than found no row), and whether
    // it failed because the server could not be reached.
    static bool lastStatementFailed();
    static bool lastServerUnreachable();
    // Whether the last statement failed because the server gave up a lock (deadlock victim, lock wait).
    static bool lastLockFailure();
    // Whether the error means the server could not be reached (not running, network down, connection lost).
    static bool isUnreachable(const QSqlError& error);
    // What a save that failed for that tells the user: what happened and what to do.
    static QString unreachableText();
};
