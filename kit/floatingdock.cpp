#include "floatingdock.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>

void keepFloatingDockOffMenuBar(QDockWidget* dock)
{
    if (!dock || !dock->isFloating() || !dock->parentWidget())
        return;
    auto* main = qobject_cast<QMainWindow*>(dock->parentWidget()->window());
    // menuWidget(), not menuBar(): the latter would make a menu bar for a window without one.
    QWidget* bar = main ? main->menuWidget() : nullptr;
    if (!bar || !bar->isVisible())
        return;
    const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QRect frame = dock->frameGeometry();
    if (!frame.intersects(barRect))
        return;
    // move() places the frame; the frame's top goes just below the bar.
    dock->move(frame.x(), barRect.bottom() + 1);
}

void placeBeside(QWidget* window, const QWidget* owner)
{
    if (!window || !owner)
        return;
    const QWidget* ownerWindow = owner->window();
    QScreen* screen = ownerWindow->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect beside = ownerWindow->frameGeometry();
    // The frame around the window's own geometry, as far as the window system has told it.
    const QRect frame = window->frameGeometry();
    const QSize margins = frame.size() - window->size();
    const QSize size = frame.size().boundedTo(area.size());
    if (size != frame.size())
        window->resize(size - margins);
    int x = beside.right() + 1;
    if (x + size.width() - 1 > area.right())
        x = beside.left() - size.width();
    x = qBound(area.left(), x, area.right() - size.width() + 1);
    const int y = qBound(area.top(), beside.top(), area.bottom() - size.height() + 1);
    window->move(x, y);
}
