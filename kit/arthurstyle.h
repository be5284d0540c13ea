#pragma once

#include <QProxyStyle>

class QPainter;
class QPixmap;
class QRect;

// The program's own look on top of the Windows style: glossy green push buttons, bead radio
// buttons, a slim slider and rounded group boxes with a dark title tab, painted from the pictures
// under ":res/images/"; no focus rectangles; light grey windows.
class ArthurStyle : public QProxyStyle {
public:
    ArthurStyle();

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QPalette& palette) override;
    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
        const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override;

    QPixmap cachedPixmap(const QString& name) const;
    void drawHoverPill(QPainter* painter, const QRect& rect) const;

private:
    void drawGroupBoxFrame(const QStyleOption* option, QPainter* painter) const;
    void drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawRadioIndicator(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawSlider(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawGroupBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
};
