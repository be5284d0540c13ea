#pragma once

#include <QStringList>

// The privilege names offered by "priv.dll" in the program folder, one a line, in file order;
// empty lines give empty names. Empty when the file can't be read.
QStringList allPrivilegeNames();

// The content of "priv.dll" as read when the value was built.
class PrivilegeNames {
public:
    PrivilegeNames();
    void reload();
    bool contains(const QString& name) const;
    QStringList names() const { return m_names; }

private:
    QStringList m_names;
};
