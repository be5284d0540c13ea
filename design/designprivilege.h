#pragma once

#include <QString>

class QWidget;

// The privilege test of the catalogue's commands, made in each command itself.
namespace DesignPrivilege {
// Whether the logged-in user holds the privilege.
bool has(const QString& privilege);
// As has(); tells the user when the command is refused.
bool check(QWidget* parent, const QString& privilege);
}
