#pragma once

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP link between the program and the test server, on a thread of its own, that passes every byte until told
// otherwise: it can keep back the server's answers from a chosen request of the client on (a server that stops
// right after an exchange of the login), hold back a statement of the client and let the server end that session
// (another session's KILL), the client's side then closed as the server closed its own, or drop the link under a
// statement (a statement the window's thread waits for, which no other session of the test could end).
// It reads the client's side as the server's protocol frames it (a length of three bytes, a sequence number), and
// the session's id from the server's greeting.
class StallProxy {
public:
    StallProxy(const QString& host, int serverPort)
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(serverPort));
        inet_pton(AF_INET, host.toLatin1().constData(), &to.sin_addr);
        server = to;
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in any {};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(any);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0 || ::listen(listener, 16) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&any), &size) != 0) {
            qWarning("stall proxy: no port to listen on");
            return;
        }
        listening = ntohs(any.sin_port);
        if (::pipe2(wake, O_CLOEXEC) != 0) {
            qWarning("stall proxy: no pipe to wake its thread");
            return;
        }
        loop = std::thread([this] { run(); });
    }
    ~StallProxy() { shutDown(); }
    // Closes every link (the program reads their end) and listens no more; what it was told stays readable.
    void shutDown()
    {
        stopping = true;
        if (loop.joinable()) {
            const char c = 0;
            [[maybe_unused]] const ssize_t w = ::write(wake[1], &c, 1);
            loop.join();
        }
        for (Link& link : links)
            link.close();
        for (int* fd : { &listener, &wake[0], &wake[1] }) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }
    StallProxy(const StallProxy&) = delete;
    StallProxy& operator=(const StallProxy&) = delete;

    int port() const { return listening; }

    // On every link made from now on, the server's answers reach the client until the client has sent this many
    // packets; the answer to the last of them, and every byte after it, is kept back (0: not even the greeting).
    void stallAfterRequests(int requests) { stallAt = requests; }
    // From now on no link passes the server's answers on (a server that stopped answering), until told otherwise;
    // what was kept back is lost.
    void stopAnswering(bool on) { silent = on; }
    // Whether a request of the client reached the server while it answered nothing.
    bool askedWhileSilent() const { return askedSilently; }
    // Whether a link kept an answer back.
    bool stalled() const { return keptBack; }
    // A packet of the client holding the text is not passed on: its link holds there until the server ends the
    // session, whose id heldSession() then gives.
    void holdStatementContaining(const QByteArray& text) { watchFor(text, false); }
    // A packet of the client holding the text is not passed on, and its link is dropped there: both sides closed.
    void cutStatementContaining(const QByteArray& text) { watchFor(text, true); }
    qlonglong heldSession() const { return held; }

private:
    void watchFor(const QByteArray& text, bool drop)
    {
        std::lock_guard<std::mutex> lock(guard);
        marker = text;
        cut = drop;
    }

    struct Link {
        int client = -1;
        int server = -1;
        // The client's bytes not yet framed into whole packets.
        QByteArray framing;
        int requests = 0;
        bool greeted = false;
        bool holding = false;
        qlonglong session = -1;
        void close()
        {
            for (int* fd : { &client, &server }) {
                if (*fd >= 0)
                    ::close(*fd);
                *fd = -1;
            }
        }
    };

    static bool sendAll(int fd, const char* data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    void accept()
    {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int to = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(to, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) != 0) {
            ::close(client);
            ::close(to);
            return;
        }
        Link link;
        link.client = client;
        link.server = to;
        links.push_back(std::move(link));
    }

    // The client's bytes: passed on packet by packet, each counted, until one holds the marker.
    bool fromClient(Link& link, const char* data, qsizetype size)
    {
        link.framing.append(data, size);
        QByteArray text;
        bool drop = false;
        {
            std::lock_guard<std::mutex> lock(guard);
            text = marker;
            drop = cut;
        }
        while (!link.holding && link.framing.size() >= 4) {
            const auto* b = reinterpret_cast<const uchar*>(link.framing.constData());
            const qsizetype length = 4 + (b[0] | (b[1] << 8) | (b[2] << 16));
            if (link.framing.size() < length)
                break;
            const QByteArray packet = link.framing.left(length);
            if (!text.isEmpty() && packet.contains(text)) {
                if (drop)
                    return false;
                link.holding = true;
                held = link.session;
                break;
            }
            link.framing.remove(0, length);
            ++link.requests;
            if (silent)
                askedSilently = true;
            if (!sendAll(link.server, packet.constData(), packet.size()))
                return false;
        }
        return true;
    }

    // The server's bytes: the greeting gives the session's id; answers are kept back once the client sent the
    // request they would answer.
    bool fromServer(Link& link, const char* data, qsizetype size)
    {
        if (!link.greeted && size >= 4) {
            link.greeted = true;
            // Header, protocol version, the server's version up to its zero, then the session's id.
            const QByteArray greeting(data, size);
            const qsizetype end = greeting.indexOf('\0', 5);
            if (end > 0 && end + 4 < greeting.size()) {
                const auto* id = reinterpret_cast<const uchar*>(greeting.constData() + end + 1);
                link.session = qlonglong(id[0] | (id[1] << 8) | (id[2] << 16) | (quint32(id[3]) << 24));
            }
        }
        const int stall = stallAt;
        if (silent || (stall >= 0 && link.requests >= stall)) {
            keptBack = true;
            return true;
        }
        return sendAll(link.client, data, size);
    }

    void run()
    {
        std::vector<pollfd> fds;
        char buffer[65536];
        while (!stopping) {
            fds.clear();
            fds.push_back({ wake[0], POLLIN, 0 });
            fds.push_back({ listener, POLLIN, 0 });
            for (const Link& link : links) {
                fds.push_back({ link.client, short(link.client >= 0 ? POLLIN : 0), 0 });
                fds.push_back({ link.server, short(link.server >= 0 ? POLLIN : 0), 0 });
            }
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0)
                continue;
            if (stopping)
                break;
            if (fds[1].revents & POLLIN)
                accept();
            for (size_t i = 0; i + 2 < fds.size() && i / 2 < links.size(); i += 2) {
                Link& link = links[i / 2];
                for (const bool client : { true, false }) {
                    const pollfd& fd = fds[i + 2 + (client ? 0 : 1)];
                    if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const ssize_t got = ::recv(fd.fd, buffer, sizeof(buffer), 0);
                    // A side that closed closes the link: the other side reads its end.
                    const bool ok = got > 0 && (client ? fromClient(link, buffer, got) : fromServer(link, buffer, got));
                    if (!ok) {
                        link.close();
                        break;
                    }
                }
            }
        }
    }

    sockaddr_in server {};
    int listener = -1;
    int listening = 0;
    int wake[2] = { -1, -1 };
    std::thread loop;
    std::atomic<bool> stopping { false };
    std::atomic<int> stallAt { -1 };
    std::atomic<bool> keptBack { false };
    std::atomic<bool> silent { false };
    std::atomic<bool> askedSilently { false };
    std::atomic<qlonglong> held { -1 };
    std::mutex guard;
    QByteArray marker;
    bool cut = false;
    // Touched by the proxy's thread only while it runs.
    std::vector<Link> links;
};
