#pragma once

#include <QString>

class QWidget;

// The privilege test of a command as a window runs it: true when the logged-in account holds the
// privilege; otherwise the user is told text (in the usual "提示" dialog) and false is returned.
bool checkPrivilege(QWidget* parent, const QString& privilegeName, const QString& text);
