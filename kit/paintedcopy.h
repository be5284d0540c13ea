#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

class QPainter;
class QWidget;

// What a list paints again and again, kept as painted and copied when it comes again, pixel for pixel.
namespace PaintedCopy {

// What a copy is painted on: the colour the screen fills its background with, and its pixel ratio.
struct Ground {
    QRgb underlay = 0;
    int dpr = 1;
};

// Whether a copy lands as the painting would: the painter is the raster painter of the widget's screen,
// puts whole pixels on whole pixels, paints opaque and over, on a background the widget fills with one
// opaque colour.
bool lands(const QPainter* painter, const QWidget* screen, Ground* ground);

// A picture of the size on the ground, and a painter on it that starts as the given one does.
QImage* canvas(const QSize& size, const Ground& ground, const QPainter* like, QPainter* on);

// What a picture costs in a cache counted in kilobytes.
int kilobytes(const QImage& picture);

// A picture of the given pixels, in memory kept for the lists' remembered pictures when it has room: one
// block asked of the system once, in large pages where the system gives them. A cache of pictures filling
// up as a user steps through days would otherwise touch fresh memory page by page, and every first touch
// of a page is a fault the system must serve. The picture's memory returns to the block when the last copy
// of the picture is gone. Made and let go on the interface thread only, as the lists' pictures are.
QImage picture(const QSize& pixels, QImage::Format format);

// The part of the screen's picture, copied to a picture of its own (from the block when it has room).
// Pixels of an opaque screen are kept without alpha: copied back, they are put down without blending.
QImage copied(const QImage& screen, const QRect& part, int dpr);

// How much of the block is in use and how much of it was ever handed out, in bytes.
struct BlockUse {
    qsizetype inUse = 0;
    qsizetype handedOut = 0;
    qsizetype size = 0;
};
BlockUse blockUse();

}
