#pragma once

#include <QApplication>
#include <QDialog>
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

// Closes every modal window as soon as it shows: a question (about leaving a form) is answered "no", so the form
// stays with what was typed; any other window is accepted. What a window says is not what is tested with it, only
// when it comes.
class ModalCloser : public QObject {
public:
    ModalCloser() { qApp->installEventFilter(this); }
    ~ModalCloser() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isModal())
            return false;
        const bool leaving = dialog->inherits("XQuestionDlg");
        QMetaObject::invokeMethod(
            dialog,
            [dialog, leaving] {
                if (leaving)
                    dialog->reject();
                else
                    dialog->done(QDialog::Accepted);
            },
            Qt::QueuedConnection);
        return false;
    }
};
