#pragma once

#include <QString>
#include <QStringList>

// The privilege names that the program tests, in the order the shipped "priv.dll" offers them.
QStringList builtInPrivilegeNames();

// What "priv.dll" gave: its names, or, when the file is not a list of privilege names, the built-in
// list and a sentence saying so for the window to show.
struct PrivilegeNameFile {
    QStringList names;
    QString problem;
};

// Reads "priv.dll" in the program folder: one name a line, in file order; empty lines give empty
// names. A missing file gives no names and no problem.
PrivilegeNameFile readPrivilegeNames();

// The names readPrivilegeNames() gives.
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
