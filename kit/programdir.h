#pragma once

#include <QString>

// The program folder: absolute, forward slashes, no trailing separator. Every file the
// programs keep beside themselves is found by appending a text that begins with "/".
QString programDir();

// The program's scratch folder (tmp/ in the program folder), made when missing: files written there are the
// program's own passing work, never the user's.
QString scratchDir();

// Points the program folder elsewhere (tests use a temporary copy); an empty path restores
// the folder of the executable.
void setProgramDir(const QString& path);
