#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <functional>

// Notes every modal window that opens while a step of a test (a key, a click, a focus change, a close) is
// being delivered: a message's own loop there lets the widget that got the event go while the event still
// goes on to it. A message a window owes the clerk comes once the step is done.
class DeliveryWatch : public QObject {
public:
    DeliveryWatch() { qApp->installEventFilter(this); }
    ~DeliveryWatch() override { qApp->removeEventFilter(this); }

    // Runs the step; the class, title and texts of each modal window that opened inside it.
    QStringList during(const std::function<void()>& step)
    {
        opened.clear();
        inside = true;
        step();
        inside = false;
        return opened;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!inside || event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isModal())
            return false;
        QStringList texts { QString::fromLatin1(window->metaObject()->className()), window->windowTitle() };
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts << label->text();
        opened << texts.join(QLatin1Char(' '));
        return false;
    }

private:
    bool inside = false;
    QStringList opened;
};
