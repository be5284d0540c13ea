#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QSqlDriver;
class QSqlQuery;

// The few statement shapes that records and lists run on the default connection. Values never reach a
// statement's text by formatting: each goes in at a ? placeholder, as a literal the toolkit's driver
// formats (quotes doubled, backslashes escaped) or as a bound value; only ids (integers) and identifiers
// from code are formatted into statement texts. The driver's literals are safe because every connection
// pins an SQL mode without NO_BACKSLASH_ESCAPES, under which a backslash escape cannot end a text.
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
    // The small lookup tables by table and column names from code: the texts of the row with that id
    // (false, values untouched, when it is missing or the statement fails), and an INSERT when *id < 0
    // (then *id takes the new row's id) or an UPDATE of that id. A text never set is stored empty.
    static bool loadTexts(const QString& table, const QStringList& columns, int id, QStringList* values);
    static Result writeColumns(const QString& table, const QStringList& columns, const QVariantList& values, int* id);
    static bool exec(const QString& sql, const QVariantList& values = QVariantList());
    // Prepares and runs the statement on q with the values bound in order (for callers that walk the rows
    // themselves); a failure is logged and told as every other.
    static bool run(QSqlQuery& q, const QString& sql, const QVariantList& values = QVariantList());
    // The same on another connection than the program's (a worker thread's, the report account's, an
    // administrator's, the upgrade's), q made on db: a failure is logged, kept for lastError() and told to
    // the transaction road of that connection, as every other.
    static bool run(
        const QSqlDatabase& db, QSqlQuery& q, const QString& sql, const QVariantList& values = QVariantList());
    static bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = QVariantList());
    // A failure of the connection itself (a transaction that could not begin or commit), told as a
    // statement's: logged, kept for lastError() and the road.
    static void noteFailed(const QSqlError& error, const QSqlDatabase& db = QSqlDatabase::database());
    // Runs a changing statement; the number of rows it changed, -1 when it failed.
    static int affected(const QString& sql, const QVariantList& values = QVariantList());
    // First column of every row as the driver gives it.
    static QVariantList values(const QString& sql, const QVariantList& values = QVariantList());
    // A date-time bound as NULL when it is unset.
    static QVariant dateTime(const QDateTime& value);
    // A floating-point column a statement reads as text ("CAST(`length` AS CHAR)"), read to its last bit.
    // For reads of thousands of numbers: the toolkit's driver reads a number column through its
    // locale-aware text reading, which costs ten times as much. NULL, or a text that is no number, reads
    // 0 as the toolkit's reading does.
    static double number(const QVariant& text);
    // A list of numbers a statement reads as one text, each number followed by a comma
    // ("GROUP_CONCAT(CAST(`length` AS CHAR), ',' SEPARATOR '')", NULL when empty), each read as number()
    // reads one: thousands of pieces come as one value per material instead of a row each, which the
    // driver would turn into strings one at a time. False, out left empty, unless it holds exactly count
    // numbers, each with its comma: a list the server cut at its length limit must not pass for a
    // shorter one, nor its last number cut short for a smaller one.
    static bool numbers(const QVariant& list, qlonglong count, QList<double>* out);
    // Runs the statement on q's connection with the values in place of its ? placeholders, in order: as
    // text with each value formatted as a literal by the toolkit's driver (one round trip), or, for a value
    // with no literal form, prepared and bound. Every statement of this class runs so.
    //
    // It is also the one door through which a statement that changes data goes to the server. A restore of
    // the database replaces all of its data at its swap, so what is written while it runs would be lost
    // without a word: a change alone (outside a transaction) is refused here, without being sent, while a
    // restore runs, and a change inside a transaction is refused at that transaction's commit
    // (TransactionGuard). Either refusal is told as lastRestoreRefused(), with failureText() its reason.
    static bool execBound(QSqlQuery& q, const QString& sql, const QVariantList& values);
    // Whether the statement changes data (or the schema): what execBound lets through only with the check.
    static bool changesData(QStringView sql);
    // Whether a restore of the database of the connection of that driver runs now: the restore's lock is held
    // by another session than this one, and not by a cleanup of what a killed restore left. False when the
    // server can't say (the statement then says what is wrong) or the connection is no MariaDB one.
    static bool restoreRuns(const QSqlDriver* driver);
    // Tells the last statement or commit on this thread as refused because a restore runs.
    static void noteRestoreRefused();
    // Whether the last statement or commit on this thread was refused because a restore runs.
    static bool lastRestoreRefused();
    // How many statements that change data this thread has sent to the server, every road together: each
    // passed the check above (a test compares it with what the server counted).
    static qint64 changesSent();
    // The reason the last failed statement or commit on this thread gives its user, for a window whose save
    // failed: a restore, a server out of reach, locks held by another user, or the database's own words.
    static QString failureText();
    // The same where a road that ran every statement and found its row missing says so: gone, the road's own
    // words for it, when no statement failed and no lock was given up; else the reason above.
    static QString failureText(const QString& gone);
    // Whether the last failure on this thread is one no road's own words tell better than failureText(): a
    // restore, locks another user held, the server out of reach. A road that kept its words from an earlier
    // try (the try before the server went) says failureText() then.
    static bool lastFailureBeyondTheRoad();
    // The statement with each ? placeholder (outside quotes, quoted names and comments) replaced by its
    // value's literal, as execBound sends it; empty when a value has no literal or the placeholders and values
    // do not match.
    static QString withLiterals(const QSqlDriver* driver, const QString& sql, const QVariantList& values);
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
    // A table of n bound ids, one row each in the column `id`, to join a table to by its primary key: a
    // deletion through it reads only those rows, where one over an IN list of a large share of a small
    // table reads (and locks) every row, forced key or not.
    static QString idTable(int n);
    // The ids as bound values, each id once, in first-seen order.
    static QVariantList distinctIds(const QList<int>& ids);

    static bool rowExists(const QString& table, int id);
    // The driver's text of the last failed statement run through this class on the calling thread, for the
    // "why" under a message. Each thread keeps its own: what a worker thread runs never answers here for
    // the window's statements.
    static QString lastError();
    // Whether the last statement run through this class on the calling thread failed (rather than found no
    // row), and whether it failed because the server could not be reached.
    static bool lastStatementFailed();
    static bool lastServerUnreachable();
    // Whether the last statement failed because the server gave up a lock (deadlock victim, lock wait).
    static bool lastLockFailure();
    // The column a value was too long for, when that is why the statement failed; else empty.
    static QString tooLongColumn(const QSqlError& error);
    // How many characters a text column of the current database takes; 0 when it is not known.
    static int columnLength(const QString& table, const QString& column);
    // Whether the error means the server could not be reached (not running, network down, connection lost).
    static bool isUnreachable(const QSqlError& error);
    // What a save that failed for that tells the user: what happened and what to do.
    static QString unreachableText();
};
