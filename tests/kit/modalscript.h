#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

// Answers the modal dialogs and popup menus that a test step opens, in the order they appear:
// each one is handed to the next queued handler; one that finds no handler is rejected and counted.
class ModalScript : public QObject {
public:
    using Handler = std::function<void(QWidget*)>;

    ModalScript()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start();
    }

    void then(Handler handler) { handlers.push_back(std::move(handler)); }
    int unexpected() const { return unexpectedCount; }
    bool done() const { return handlers.empty(); }
    QStringList seenClasses;

private:
    void poll()
    {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w || w == last)
            return;
        last = w;
        seenClasses << QString::fromLatin1(w->metaObject()->className());
        if (handlers.empty()) {
            ++unexpectedCount;
            w->close();
            return;
        }
        Handler h = std::move(handlers.front());
        handlers.pop_front();
        // Run outside this timer's slot, so that a dialog the handler opens can be answered too.
        QTimer::singleShot(0, w, [h, w] { h(w); });
    }

    QTimer timer;
    std::deque<Handler> handlers;
    QPointer<QWidget> last;
    int unexpectedCount = 0;
};
