#include "restorecleanup.h"

#include "dbtools.h"
#include "filelimit.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace RestoreCleanup {

QString stagingDatabase(const QString& target)
{
    return target + QStringLiteral("_restore");
}

QString previousDatabase(const QString& target)
{
    return target + QStringLiteral("_previous");
}

QString loadingUser(const QString& target)
{
    return QStringLiteral("quarn_load_") + target;
}

namespace {
    // Seconds a drop waits for a table's lock: a lock still held after the sessions were ended is another program's.
    const int kDropLockWaitSeconds = 10;

    Result retryOr(PrivateConnection& admin, Result otherwise)
    {
        return admin.lost() ? Result::Retry : otherwise;
    }
}

Result takeAway(PrivateConnection& admin, const Leftovers& left, int lockWaitSeconds)
{
    const QString lock = ::restoreLockName(left.target);
    for (const qulonglong session : left.sessions)
        if (session != 0 && !admin.exec(QStringLiteral("KILL CONNECTION ?"), { session }) && admin.lost())
            return Result::Retry;
    // The cleanup's own lock is held around the restore's: a save that meets the restore's lock held by the holder
    // of this one meets a cleanup, which replaces no data, and goes on.
    const QString cleaning = ::restoreCleanupLockName(left.target);
    if (admin.strings(QStringLiteral("SELECT GET_LOCK(?, ?)"), { cleaning, lockWaitSeconds }).value(0)
        != QLatin1String("1"))
        return retryOr(admin, Result::RestoreRunning);
    const auto releaseCleaning = qScopeGuard([&] { admin.exec(QStringLiteral("DO RELEASE_LOCK(?)"), { cleaning }); });
    const QString got = admin.strings(QStringLiteral("SELECT GET_LOCK(?, ?)"), { lock, lockWaitSeconds }).value(0);
    if (got != QLatin1String("1")) {
        if (admin.lost())
            return Result::Retry;
        // A session of the restore itself that has not ended yet is waited for; any other is another restore.
        const qulonglong holder
            = admin.strings(QStringLiteral("SELECT IS_USED_LOCK(?)"), { lock }).value(0).toULongLong();
        return left.sessions.contains(holder) ? Result::Retry : Result::RestoreRunning;
    }
    const QString staging = stagingDatabase(left.target);
    const QString previous = previousDatabase(left.target);
    const bool loaded = !admin.baseTables(staging).isEmpty();
    const bool swapped = !admin.baseTables(previous).isEmpty();
    if (admin.lost())
        return Result::Retry;
    bool clean = true;
    admin.exec(QStringLiteral("SET SESSION lock_wait_timeout = ?"), { kDropLockWaitSeconds });
    if (loaded && swapped) {
        qWarning(
            "restore cleanup: both %s and %s hold tables; both are kept", qPrintable(staging), qPrintable(previous));
    } else {
        clean = admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(staging))) && clean;
        clean = admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(previous))) && clean;
    }
    const QString user = loadingUser(left.target);
    for (const QString& host :
        admin.strings(QStringLiteral("SELECT `Host` FROM mysql.`user` WHERE `User` = ?"), { user }))
        clean = admin.exec(QStringLiteral("DROP USER %1@%2").arg(quotedText(user), quotedText(host))) && clean;
    if (left.packetFrom > 0
        && admin.strings(QStringLiteral("SELECT @@global.max_allowed_packet"), {}).value(0).toLongLong()
            == FileLimit::PacketBytes)
        clean = admin.exec(QStringLiteral("SET GLOBAL max_allowed_packet = ?"), { left.packetFrom }) && clean;
    if (!clean)
        qWarning("restore cleanup: %s", qPrintable(admin.error().text()));
    admin.exec(QStringLiteral("DO RELEASE_LOCK(?)"), { lock });
    return retryOr(admin, Result::Done);
}

namespace {
    void stopCleaners();

    // The cleanups running on threads of their own. Ended with the program: each stops waiting and its thread is
    // joined before the database client library goes. The database driver ends that library from the
    // application's end routines, each connection's driver registering its own when it is made: the cleanups are
    // stopped when the application is about to quit, and from an end routine registered again after each
    // connection a cleanup makes, so that it runs before the routines of every driver made so far.
    class Cleaners {
    public:
        static Cleaners& instance()
        {
            static Cleaners cleaners;
            return cleaners;
        }
        ~Cleaners() { stop(); }

        void stop()
        {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_stopping = true;
                for (PrivateConnection* connection : m_connections)
                    connection->abort();
            }
            m_wake.notify_all();
            for (std::thread& thread : m_threads)
                if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
                    thread.join();
        }

        void start(const Leftovers& left)
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stopping)
                return;
            if (m_threads.empty())
                watchTheEnd();
            ++m_running;
            m_threads.emplace_back([this, left] { run(left); });
        }
        bool pending()
        {
            std::lock_guard<std::mutex> lock(m_lock);
            return m_running > 0;
        }

    private:
        void watchTheEnd()
        {
            if (QCoreApplication* application = QCoreApplication::instance())
                QObject::connect(application, &QCoreApplication::aboutToQuit, application, stopCleaners,
                    Qt::DirectConnection);
            qAddPostRoutine(stopCleaners);
        }

        void run(const Leftovers& left)
        {
            // The server may answer again soon or after hours: tried again every few seconds, then less often.
            for (int attempt = 0;; ++attempt) {
                {
                    std::unique_lock<std::mutex> lock(m_lock);
                    if (attempt > 0)
                        m_wake.wait_for(
                            lock, std::chrono::seconds(std::min(2 + attempt, 30)), [this] { return m_stopping; });
                    if (m_stopping)
                        break;
                }
                // Statements that wait for a lock wait a few seconds at most; a drop of a large database takes its
                // time.
                PrivateConnection admin(left.account, 600);
                qAddPostRoutine(stopCleaners);
                if (!admin.isOpen())
                    continue;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    if (m_stopping)
                        break;
                    m_connections.push_back(&admin);
                }
                const Result result = takeAway(admin, left, 10);
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    m_connections.remove(&admin);
                }
                if (result == Result::Done)
                    break;
                if (result == Result::RestoreRunning) {
                    // The restore that runs now clears the loading database when it starts, and its own when it ends.
                    qWarning("restore cleanup left to the restore running now on %s", qPrintable(left.target));
                    break;
                }
            }
            std::lock_guard<std::mutex> lock(m_lock);
            --m_running;
        }

        std::mutex m_lock;
        std::condition_variable m_wake;
        bool m_stopping = false;
        int m_running = 0;
        std::list<std::thread> m_threads;
        std::list<PrivateConnection*> m_connections;
    };
}

namespace {
    void stopCleaners()
    {
        Cleaners::instance().stop();
    }
}

void later(const Leftovers& left)
{
    Cleaners::instance().start(left);
}

bool pending()
{
    return Cleaners::instance().pending();
}
}
