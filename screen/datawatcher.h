#pragma once

#include "screenmodel.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVector>

#include <memory>

class RunningStatement;

namespace workshop {

// Builds the page of the screen: the order items still in production (at least one of their steps has
// no end time), newest first, pageSize to a page, each with the state of the nine steps that the
// captions of `screen_label` name. A page is built in memory with a fixed handful of statements (the
// caption row, the count, the page, the steps of its items), whatever the page holds, and nothing of it is
// written: every screen on the database turns its own pages.
//
// When the database cannot be reached, or a statement fails, the turn fails: errorText() says why, the
// page built last stays, and the next turn opens the connection again (and makes the screen tables
// where they are missing) before it builds.
//
// A watcher runs its statements on the program's connection, unless it was given a connection name: then on a
// connection of that name, opened on the thread the watcher lives on like the program's connection (the screen
// view's turns run so on a thread of their own, so that the window never waits on the server).
class DataWatcher : public QObject {
    Q_OBJECT
public:
    explicit DataWatcher(QObject* parent = nullptr);

    // What a turn leaves: the position, the page and why the turn failed; handed from the thread that turned to
    // the window's own watcher.
    struct State {
        int first = 0;
        int items = 0;
        bool built = false;
        bool failed = false;
        QStringList captions;
        QStringList steps;
        QVector<ScreenRow> rows;
        QString error;
    };
    State state() const;
    void setState(const State& state);

    // The turns' own connection (see above); empty: the program's connection.
    void setConnectionName(const QString& name) { connection = name; }
    // What that connection runs now, cut from the view's thread as the view goes: a turn under way then fails at
    // once, and none begins any more.
    void setRunning(const std::shared_ptr<RunningStatement>& statement) { running = statement; }
    QString connectionName() const { return connection; }

    void setPageSize(int size);
    int pageSize() const { return size; }

    // The number of items in production now; 0 when it cannot be counted, with the reason in failure when given.
    int countUnfinishedItems(QSqlError* failure = nullptr) const;
    // Empties the scratch table `screen`, which older screens filled with their page; each turn forward or back
    // does, whatever it gives.
    bool clearOldData();

    // Builds the page at the current position: the first page until a turn moved on.
    bool scanData();
    // The next page; from the last page back to the first.
    bool toNextPage();
    // The page before; the first page stays the first.
    bool toPrevPage();

    // Pages of the items counted at the last turn: ceil(items / pageSize), at least 1.
    int pageCount() const;
    // The number, from 1, of the page shown.
    int currentPage() const;
    int itemCount() const { return items; }
    int offset() const { return first; }
    // Whether a page has been built since the start.
    bool hasPage() const { return built; }

    // The page built last, with the caption row read with it.
    const QVector<ScreenRow>& rows() const { return pageRows; }
    QStringList captions() const { return captionRow; }
    // The names of the nine watched steps, in column order: those the view gave, until a turn reads
    // them anew from the caption row.
    QStringList watchStepList() const { return stepList; }
    void setWatchStepList(const QStringList& names);
    // Why the last turn failed; empty after a turn that built its page.
    QString errorText() const { return error; }

private:
    enum class Move { Stay, Forward, Back };

    bool turn(Move move);
    bool build(Move move);
    bool reopen();
    // Marks the connection's statements from now on as the running ones; false once the view went.
    bool watch();
    // Ends a turn of the public calls.
    bool turned(bool ok);
    bool fail(const QString& what, const QSqlError& e);
    QSqlDatabase database() const;

    int size = 18;
    int first = 0;
    int items = 0;
    bool built = false;
    bool failed = false;
    QStringList captionRow;
    QStringList stepList;
    QVector<ScreenRow> pageRows;
    QString error;
    QString connection;
    std::shared_ptr<RunningStatement> running;
};

} // namespace workshop
