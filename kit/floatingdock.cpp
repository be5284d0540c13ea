#include "floatingdock.h"

#include <QDockWidget>
#include <QMainWindow>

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
