#pragma once

#include <QIcon>
#include <QString>

// The pictures of actions and buttons, each read from the program's resources once. An icon made from a
// file decodes the file at once, so a window that names twenty pictures in its form decoded all twenty at
// every opening; the icons given out here share one decoded copy for the program's life.
namespace SharedIcon {
// The icon of that resource (":/image/add.png"); a null icon when there is no such picture.
QIcon get(const QString& resource);
}
