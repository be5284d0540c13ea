#pragma once

#include "xsqltabelmodel.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class RunningStatement;

// Reads a list's pages on a thread of its own, over a connection of that thread's own (opened like the
// program's default connection when first needed, and kept while the reader lives; opened again for a read when
// the server ended it while it waited, or after a read that failed), so that the window's
// thread never waits on a statement whose time grows with the firm's history. The page last asked for is the
// one handed over: a page asked for earlier, or before forget(), is dropped. A page read aside (a dropped page
// read again) is handed over whatever is asked after it.
// The reader going cuts the statement under way on its own side (it may wait on a table another session holds, or
// on a server that stopped answering) and leaves its thread to end on its own, so that a window closing never
// waits for the server.
class PageReader : public QObject {
    Q_OBJECT
public:
    explicit PageReader(QObject* parent = nullptr);
    ~PageReader() override;

    // Reads the first page of the statement (see XSqlTabelModel::readFirstPage); done gets it on this
    // object's thread, unless another read or forget() came first, and may take its rows over.
    void read(const QString& statement, const std::function<void(XSqlTabelModel::FirstPage&)>& done);
    // Reads a later page by its whole statement (see XSqlTabelModel::nextPage), handed over as read does.
    void readPage(const QString& pageStatement, const std::function<void(XSqlTabelModel::FirstPage&)>& done);
    // Reads a page by its whole statement, values bound to its ? placeholders; done always gets it, failed or not,
    // while the reader lives.
    void readAside(const QString& pageStatement, const std::function<void(XSqlTabelModel::FirstPage&)>& done);
    void readAside(const QString& pageStatement, const QVariantList& values,
        const std::function<void(XSqlTabelModel::FirstPage&)>& done);
    // Drops the page under way: the list was read otherwise since it was asked for.
    void forget();
    // Whether a page asked for (not aside) has not come yet.
    bool isReading() const { return reading; }

private:
    enum class Kind { First, Later, Aside };
    void start(const QString& statement, const QVariantList& values, Kind kind,
        const std::function<void(XSqlTabelModel::FirstPage&)>& done);

    QThread* thread;
    QObject* worker;
    QString program;
    QString connection;
    quint64 asked = 0;
    bool reading = false;
    // The number of the read last asked for: a read behind it in the thread's queue is skipped.
    std::shared_ptr<std::atomic<quint64>> latest;
    // The statement the reader's thread runs, cut when the reader goes: reads still queued are skipped then.
    std::shared_ptr<RunningStatement> running;
};
