/*
 * Decides whether a picture painted once can stand in for painting again, and prepares such a
 * picture. A caller first asks whether the painter's state allows an exact copy, which also fills
 * in the ground, then passes that ground on to get a picture and a painter set up to draw on it.
 */
#include "paintedcopy.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

bool PaintedCopy::lands(const QPainter* painter, const QWidget* screen, Ground* ground)
{
    if (painter->device() != screen || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QBrush& underlay = screen->palette().brush(screen->backgroundRole());
    if (!screen->autoFillBackground() || underlay.style() != Qt::SolidPattern || !underlay.isOpaque())
        return false;
    const qreal dpr = painter->device()->devicePixelRatio();
    const QTransform& at = painter->deviceTransform();
    // Only whole offsets and a scale equal to a whole pixel ratio pass: at ratio 2 both scales
    // must be 2, while a ratio of 1.5 is refused because the copy's edges would fall between
    // pixels.
    if (dpr != qRound(dpr) || at.type() > QTransform::TxScale || at.m11() != dpr || at.m22() != dpr
        || at.dx() != qRound(at.dx()) || at.dy() != qRound(at.dy()) || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    ground->underlay = underlay.color().rgba();
    ground->dpr = qRound(dpr);
    return true;
}

// The caller owns the picture, and must end the painter before deleting it.
QImage* PaintedCopy::canvas(const QSize& size, const Ground& ground, const QPainter* like, QPainter* on)
{
    // The ground is opaque: a picture without alpha is copied without blending.
    auto* picture = new QImage(size * ground.dpr, QImage::Format_RGB32);
    picture->setDevicePixelRatio(ground.dpr);
    picture->fill(QColor::fromRgba(ground.underlay));
    on->begin(picture);
    on->setRenderHints(like->renderHints());
    on->setLayoutDirection(like->layoutDirection());
    on->setFont(like->font());
    on->setPen(like->pen());
    on->setBrush(like->brush());
    return picture;
}

int PaintedCopy::kilobytes(const QImage& picture)
{
    // The added one keeps a small picture from costing nothing: 400 bytes count as 1, 40000 as 40.
    return int(picture.sizeInBytes() / 1024 + 1);
}
