#include "faxendnotice.h"

#include "faxmessagebox.h"
#include "faxthread.h"
#include "faxwindow.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>

namespace {
QPointer<QMessageBox>& notice()
{
    static QPointer<QMessageBox> box;
    return box;
}

// The window the notice stands above: a shown window holding a fax button (the active one first), or, while the
// program starts, the one that has never shown yet.
QWidget* anchor()
{
    QWidget* starting = nullptr;
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        if (!qobject_cast<FaxMessageBox*>(w) || w->isWindow())
            continue;
        QWidget* window = w->window();
        if (window == QApplication::activeWindow())
            return window;
        if (window->isVisible())
            shown = window;
        else if (!window->windowHandle())
            starting = window;
    }
    return shown ? shown : starting;
}

// Shows the notice when its window shows first: shown before, it would be covered by it.
class ShowWithWindow : public QObject {
public:
    explicit ShowWithWindow(QMessageBox* box, QWidget* window)
        : QObject(box)
        , m_box(box)
    {
        setObjectName(name());
        window->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("faxEndNoticeWaits"); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            m_box->show();
            m_box->raise();
            m_box->activateWindow();
            deleteLater();
        }
        return false;
    }

private:
    QMessageBox* m_box;
};

bool windowTells(bool done)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const auto* window = qobject_cast<FaxWindow*>(w);
        if (window && window->followsDevice() && (window->isVisible() || !done))
            return true;
    }
    return false;
}

void tell(bool done, const QString& text)
{
    if (windowTells(done))
        return;
    QPointer<QMessageBox>& box = notice();
    if (box) {
        box->setText(box->text() + QLatin1Char('\n') + text);
    } else {
        QWidget* window = anchor();
        box = new QMessageBox(QMessageBox::Information, QApplication::translate("FaxEndNotice", "传真发送结果"), text,
            QMessageBox::Ok, window);
        box->setObjectName(QStringLiteral("faxEndNotice"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        // Told while the program starts, before its main window was ever shown.
        if (window && !window->isVisible() && !window->windowHandle()) {
            new ShowWithWindow(box, window);
            return;
        }
    }
    if (box->findChild<QObject*>(ShowWithWindow::name(), Qt::FindDirectChildrenOnly))
        return;
    box->show();
    box->raise();
    box->activateWindow();
}
}

void FaxEndNotice::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(FaxThread::instance(), &FaxThread::faxSendEnded, qApp,
        [](int, bool done, const QString& text) { tell(done, text); });
}

QMessageBox* FaxEndNotice::current()
{
    return notice();
}
