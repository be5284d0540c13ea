#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

// The statements of one report run, fetched on the thread that calls run() (a report's own worker thread,
// never the window's): a connection cloned from the report connection, one read-only transaction, a time
// limit the server enforces on every statement and a cap on the rows each may return (the server stops
// sending at the cap). The rows are read one at a time as the server sends them, and of each only what the
// report keeps: a wide result never lies whole in memory. Values are read as the toolkit's driver reads them.
// cancel(), from any thread, stops the statement running and those after it.
class ReportFetch {
    Q_DECLARE_TR_FUNCTIONS(ReportFetch)
public:
    struct Statement {
        QString name;
        QString sql;
        QVariantList values;
        // The template line that named the query, for the messages.
        int line = 0;
    };
    struct Result {
        QStringList columns;
        QList<QVariantList> rows;
        // More rows were there than the cap; rows holds the first ones.
        bool truncated = false;
        // Values were cut at MaxValueChars, or rows left out past MaxResultChars.
        bool cut = false;
    };
    // The characters (or bytes) one value keeps, and all values of one run together: a report is read by
    // people, and one wide value must not take the memory or the time of its layout.
    static constexpr qsizetype MaxValueChars = 20000;
    static constexpr qsizetype MaxResultChars = 2000000;

    ReportFetch(const QString& connection, int rowLimit, double timeLimitSeconds);
    ~ReportFetch();
    ReportFetch(const ReportFetch&) = delete;
    ReportFetch& operator=(const ReportFetch&) = delete;

    // Runs the statements on the calling thread. False (error() says why) when a statement failed, passed
    // the time limit or was stopped.
    bool run(const QList<Statement>& statements);
    // From any thread, while run() runs or before: stops the run.
    void cancel();

    const QHash<QString, Result>& results() const { return m_results; }
    QString error() const { return m_error; }

private:
    // The run on a connection of that name, which the caller removes once the connection's handles are gone.
    void fetch(const QString& name, const QList<Statement>& statements);

    QString m_connection;
    int m_rowLimit;
    double m_timeLimit;
    QHash<QString, Result> m_results;
    QString m_error;
    std::atomic<qint64> m_serverThread { 0 };
    std::atomic<bool> m_cancelled { false };
};
