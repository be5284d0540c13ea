#pragma once

#include "serverwaitlimit.h"
#include "sessionsettings.h"
#include "stallproxy.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The program's connection, and every connection opened like it from now on, through a link that can stop passing
// the server's answers on; back to the server itself after.
class ThroughProxy {
public:
    ThroughProxy() { reopen(proxy->port()); }
    ~ThroughProxy()
    {
        proxy->shutDown();
        reopen(TestDb::port());
    }
    ThroughProxy(const ThroughProxy&) = delete;
    ThroughProxy& operator=(const ThroughProxy&) = delete;

    std::unique_ptr<StallProxy> proxy = std::make_unique<StallProxy>(TestDb::host(), TestDb::port());

private:
    static void reopen(int port)
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        ProgramLink::closing();
        db.close();
        db.setPort(port);
        if (!db.open() || !SessionSettings::apply(db))
            qWarning("program's connection not opened again: %s", qPrintable(db.lastError().text()));
    }
};

// A window's thread that waits for a server that answers nothing waits for ever: unless the test says it is done
// within a bound far past any limit of the program's, every link of the proxy is cut then, so that the window's
// thread comes back and the test fails on cut() rather than hanging.
class LinkCutter {
public:
    explicit LinkCutter(StallProxy& proxy)
        : m_guard([this, &proxy] {
            const QDeadlineTimer deadline(120000);
            while (!m_done && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!m_done) {
                m_cut = true;
                proxy.shutDown();
            }
        })
    {
    }
    ~LinkCutter()
    {
        m_done = true;
        m_guard.join();
    }
    LinkCutter(const LinkCutter&) = delete;
    LinkCutter& operator=(const LinkCutter&) = delete;

    // The test got what it waited for: the links stay.
    void done() { m_done = true; }
    // Whether the bound ran out and the links were cut.
    bool cut() const { return m_cut; }

private:
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_cut { false };
    std::thread m_guard;
};
