#pragma once

#include <QObject>
#include <QPointer>

// Leaves a window again once the user agreed to (the question answered after the event that asked it): agreed is
// set for that leaving only, so that the window's own close or reject goes without asking again; the leaving may
// delete owner, and agreed with it.
template <typename Leave> void leaveOnceAgreed(QObject* owner, bool& agreed, Leave leave)
{
    const QPointer<QObject> alive(owner);
    agreed = true;
    leave();
    if (alive)
        agreed = false;
}
