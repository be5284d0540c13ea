#pragma once

#include <QStringList>

// The longest privilege name the store keeps (the width of `privilege`.`name`).
constexpr int MaxPrivilegeNameLength = 64;

// The privilege names granted to each role, rows of table `privilege`.
QStringList privilegesOfRole(int roleId);
// Replaces the role's privilege set by names, in list order, duplicates included. All or nothing:
// when a name can't be stored the role keeps the set it had, and the result is false.
bool setPrivilegesOfRole(int roleId, const QStringList& names);
