#include "ringprompt.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& current()
{
    static QPointer<QWidget> prompt;
    return prompt;
}
}

bool RingPrompt::claim(QWidget* prompt)
{
    QPointer<QWidget>& held = current();
    if (held && held != prompt && held->isVisible())
        return false;
    held = prompt;
    return true;
}
