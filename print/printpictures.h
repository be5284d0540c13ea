#pragma once

#include <QString>

// The pictures of a printed page at the resolution they are printed at. A form names each picture of the design
// folder with the size it is shown at; the page engine embeds every picture in the PDF as it finds it, compressing
// all its pixels, so a drawing of several times the shown size costs the PDF more than all its text. A copy scaled
// to twice the shown size (about 200 dots an inch on paper) and laid on white paper prints the same.
namespace PrintPictures {
// The page with every picture of baseDir that is larger than twice its shown size, or has transparency, replaced by
// such a copy. The copies are kept in baseDir/print/WxH/ and made again when their picture changes.
QString fitted(const QString& html, const QString& baseDir);
// The name of the copy of the picture at relative path src shown at width x height, relative to the page's folder.
QString copyName(const QString& src, int width, int height);
}
