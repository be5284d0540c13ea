#pragma once

#include <QColor>
#include <QSize>

class QImage;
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

}
