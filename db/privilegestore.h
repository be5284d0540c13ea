#pragma once

#include <QStringList>

// The privilege names granted to each role, rows of table `privilege`.
QStringList privilegesOfRole(int roleId);
// Replaces the role's privilege set by names, in list order, duplicates included.
void setPrivilegesOfRole(int roleId, const QStringList& names);
