/*
 * Draws push buttons, radio buttons, sliders and group boxes from pictures and passes other
 * elements on to Qt's Windows style. The size and rectangle methods reserve the room that the
 * pictures need, and the draw methods paint into it, so the numbers on both sides have to agree.
 * Slider parts and the title label are therefore asked for through subControlRect when they are
 * drawn. polish prepares the widgets beforehand, with margins, hover tracking and the window
 * colour. The pictures come through one pixmap cache, and changes to the painter stay between save
 * and restore.
 */
#include "arthurstyle.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>

namespace quarn {
int resourcesLinked();
}

namespace {

// Used for the application's palette and for each window's own, so that both show the same grey.
const QColor windowColor(241, 241, 241, 255);

// The path returned here is also the key of the picture in the pixmap cache.
QString image(const char* file)
{
    return QStringLiteral(":res/images/") + QLatin1String(file);
}

// A disabled widget does not count as hovered, even with the mouse over it.
bool hovered(const QStyleOption* option)
{
    return (option->state & QStyle::State_Enabled) && (option->state & QStyle::State_MouseOver);
}

// Sunken means held down at the moment, On means a checked button; both count as down.
bool down(const QStyleOption* option)
{
    return (option->state & QStyle::State_Sunken) || (option->state & QStyle::State_On);
}

// QRect's right is left + width - 1, so an empty rectangle fails: left 5 and width 0 give right 4.
bool valid(const QRect& r)
{
    return r.left() <= r.right() && r.top() <= r.bottom();
}

} // namespace

// QProxyStyle takes ownership of the base style, so nothing here has to delete it.
ArthurStyle::ArthurStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
    // The pictures live in a static library; referencing it keeps them linked in.
    quarn::resourcesLinked();
}

// QPixmapCache is shared by the whole application and may drop entries when it is full, so a
// picture is loaded again whenever it is not found.
QPixmap ArthurStyle::cachedPixmap(const QString& name) const
{
    QPixmap pixmap;
    if (QPixmapCache::find(name, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(QImage(name), Qt::OrderedDither | Qt::OrderedAlphaDither);
    // A picture that fails to load is not cached. The caller gets a null pixmap, whose width and
    // height are 0.
    if (!pixmap.isNull())
        QPixmapCache::insert(name, pixmap);
    return pixmap;
}

// Joins a rectangle and two circles of the full height into one bar with round ends. For a rect
// 100 wide and 20 high at x 0, the rectangle runs from 10 to 90 and the circles from 0 to 20 and
// 80 to 100.
void ArthurStyle::drawHoverPill(QPainter* painter, const QRect& rect) const
{
    const int h = rect.height();
    const int w = rect.width();
    QPainterPath path;
    // Under Qt's default odd-even rule the places where the circles overlap the rectangle would
    // stay unpainted.
    path.setFillRule(Qt::WindingFill);
    path.addRect(QRectF(rect.x() + h / 2.0, rect.y(), w - h, h));
    path.addEllipse(QRectF(rect.x(), rect.y(), h, h));
    path.addEllipse(QRectF(rect.x() + w - h, rect.y(), h, h));
    // Pen, brush and render hint stay changed afterwards; the callers save and restore the painter
    // around this call.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(191, 215, 191));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPath(path);
}

void ArthurStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (widget->layout() && qobject_cast<QGroupBox*>(widget)) {
        // findChildren searches at any depth. A box with no other box inside loses its spacing;
        // one that holds others keeps it and gets slightly wider margins.
        if (widget->findChildren<QGroupBox*>().isEmpty()) {
            widget->layout()->setSpacing(0);
            widget->layout()->setContentsMargins(12, 12, 12, 12);
        } else {
            widget->layout()->setContentsMargins(13, 13, 13, 13);
        }
    }
    // Without WA_Hover Qt does not repaint these widgets when the mouse enters or leaves, and the
    // hover tint would appear or go late.
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QRadioButton*>(widget) || qobject_cast<QSlider*>(widget))
        widget->setAttribute(Qt::WA_Hover);
    // Setting the window is enough, as child widgets inherit its palette unless they have their
    // own.
    if (widget->isWindow()) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, windowColor);
        widget->setPalette(palette);
    }
}

void ArthurStyle::unpolish(QWidget* widget)
{
    QProxyStyle::unpolish(widget);
    // The types have to match those in polish, or a widget would keep hover tracking after a
    // change of style.
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QRadioButton*>(widget) || qobject_cast<QSlider*>(widget))
        widget->setAttribute(Qt::WA_Hover, false);
}

// Qt calls this overload for the application's palette, the other one for each widget.
void ArthurStyle::polish(QPalette& palette)
{
    QProxyStyle::polish(palette);
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(windowColor));
}

int ArthurStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // Must equal the handle width set in subControlRect, because the base style places the handle
    // by this metric.
    if (metric == PM_SliderLength)
        return 13;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ArthurStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_RadioButton:
        // Makes up for the room that subElementRect takes from a radio button's contents.
        result.rwidth() += 20;
        break;
    case CT_PushButton:
        // The button pictures are drawn at their own height, so the height is fixed whatever the
        // font.
        result.setHeight(26);
        break;
    case CT_Slider:
        // The same 27 as the handle's height in subControlRect.
        result.setHeight(27);
        break;
    default:
        break;
    }
    return result;
}

QRect ArthurStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    QRect r;
    const QRect whole = widget ? QRect(0, 0, widget->width(), widget->height()) : option->rect;
    switch (element) {
    case SE_RadioButtonClickRect:
        r = whole;
        break;
    case SE_RadioButtonContents:
        r = whole.adjusted(20, 0, 0, 0);
        break;
    default:
        r = QProxyStyle::subElementRect(element, option, widget);
        break;
    }
    // Comes on top of the cases above, so even the click area ends 5 pixels from each side. In a
    // radio button 120 wide the contents start at 20 + 5 = 25 and are 90 wide.
    if (qobject_cast<const QRadioButton*>(widget))
        r = r.adjusted(5, 0, -5, 0);
    return r;
}

QRect ArthurStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const
{
    QRect r;
    switch (control) {
    case CC_Slider:
        r = QProxyStyle::subControlRect(control, option, subControl, widget);
        // Only the size is replaced; the position stays the base style's, which follows the
        // slider's value.
        if (subControl == SC_SliderHandle) {
            r.setWidth(13);
            r.setHeight(27);
        } else if (subControl == SC_SliderGroove) {
            // QRect counts both edges, so 9 to 17 are nine rows around row 13, the middle of the
            // 27 rows of the handle.
            r.setTop(9);
            r.setBottom(17);
        }
        break;
    case CC_GroupBox:
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            switch (subControl) {
            case SC_GroupBoxFrame:
                // The frame gets the whole box, title row included; drawGroupBoxFrame moves the
                // visible frame down itself.
                r = box->rect;
                break;
            case SC_GroupBoxContents:
                r = QProxyStyle::subControlRect(control, option, subControl, widget);
                // setTop leaves the bottom where it is, so the contents grow by 8 pixels.
                r.setTop(r.top() - 8);
                break;
            case SC_GroupBoxLabel: {
                const QPixmap left = cachedPixmap(image("title_cap_left.png"));
                const QPixmap right = cachedPixmap(image("title_cap_right.png"));
                const QPixmap stretch = cachedPixmap(image("title_stretch.png"));
                // The title bar is 20 pixels wider than its text and centred, and the label is the
                // part between the caps. With a box from 0 to 199, a text 60 wide and caps 10
                // wide, tw is 80, cx 99, and the label starts at 99 - 40 + 10 = 69 and is 60 wide.
                const int tw = box->fontMetrics.horizontalAdvance(box->text) + 20;
                const int cx = (box->rect.left() + box->rect.right()) / 2;
                r = QRect(cx - tw / 2 + left.width(), 0, tw - left.width() - right.width(), stretch.height());
                break;
            }
            default:
                r = QProxyStyle::subControlRect(control, option, subControl, widget);
                break;
            }
        }
        break;
    default:
        r = QProxyStyle::subControlRect(control, option, subControl, widget);
        break;
    }
    return r;
}

void ArthurStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // Drawing nothing here suppresses the dotted focus rectangle.
        break;
    case PE_FrameGroupBox:
        drawGroupBoxFrame(option, painter);
        break;
    case PE_PanelButtonCommand:
        drawButtonPanel(option, painter, widget);
        break;
    case PE_IndicatorRadioButton:
        drawRadioIndicator(option, painter, widget);
        break;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        break;
    }
}

void ArthurStyle::drawGroupBoxFrame(const QStyleOption* option, QPainter* painter) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (!frame)
        return;
    const QRect rect = option->rect;
    const int l = rect.left(), t = rect.top(), w = rect.width(), h = rect.height();
    // These are the last column and row inside the box, hence the r + 1 and b + 1 where a picture
    // is set flush with the edge.
    const int r = l + w - 1, b = t + h - 1;

    painter->save();
    // Four quarter circles of diameter 28 give corners with a radius of 14, and arcTo joins them
    // with straight lines. Qt counts angles counterclockwise, so a sweep of -90 goes clockwise.
    QPainterPath clip;
    clip.moveTo(14, 0);
    clip.arcTo(r - 28, 0, 28, 28, 90, -90);
    clip.arcTo(r - 28, b - 28, 28, 28, 0, -90);
    clip.arcTo(l, b - 28, 28, 28, 270, -90);
    clip.arcTo(l, t, 28, 28, 180, -90);
    painter->setClipPath(clip);

    const QPixmap title = cachedPixmap(image("title_stretch.png"));
    const QPixmap topLeft = cachedPixmap(image("groupframe_topleft.png"));
    const QPixmap topRight = cachedPixmap(image("groupframe_topright.png"));
    const QPixmap bottomLeft = cachedPixmap(image("groupframe_bottom_left.png"));
    const QPixmap bottomRight = cachedPixmap(image("groupframe_bottom_right.png"));
    const QPixmap leftStretch = cachedPixmap(image("groupframe_left_stretch.png"));
    const QPixmap rightStretch = cachedPixmap(image("groupframe_right_stretch.png"));
    const QPixmap topStretch = cachedPixmap(image("groupframe_top_stretch.png"));
    const QPixmap bottomStretch = cachedPixmap(image("groupframe_bottom_stretch.png"));

    const int th = title.height();
    // drawButtonPanel repeats this gradient behind its buttons, so colours and height have to be
    // changed in both places.
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, QColor(224, 224, 224));
    gradient.setColorAt(1, Qt::white);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    // Starts half a title down, so that the title bar lies across the top edge of the frame.
    painter->drawRect(QRect(l, t + th / 2, w, h - th / 2));
    // The clip is for the fill alone; the border pictures are drawn without it.
    painter->setClipping(false);

    // Puts the border two pixels above the fill: with a title 24 high the fill starts at 12 and
    // the border at 10.
    const int o = th / 2 - 2;
    painter->drawPixmap(l, t + o, topLeft);
    painter->drawPixmap(r + 1 - topRight.width(), t + o, topRight);
    painter->drawPixmap(l, b + 1 - bottomLeft.height(), bottomLeft);
    painter->drawPixmap(r + 1 - bottomRight.width(), b + 1 - bottomRight.height(), bottomRight);

    auto tile = [painter](const QRect& area, const QPixmap& pixmap) {
        // Skips a picture that did not load, and an area left without width or height because the
        // corners fill a small box.
        if (!pixmap.isNull() && area.isValid())
            painter->drawTiledPixmap(area, pixmap);
    };
    // Fills the side between two corners. With h 200, o 10, t 0 and corners 20 high it covers 150
    // rows, from 30 to 179, and the bottom corner follows at 180.
    tile(QRect(l, t + o + topLeft.height(), leftStretch.width(), h - o - topLeft.height() - bottomLeft.height()),
        leftStretch);
    tile(QRect(l + topLeft.width(), t + o, w - topLeft.width() - topRight.width(), topLeft.height()), topStretch);
    tile(QRect(r + 1 - rightStretch.width(), t + o + topRight.height(), rightStretch.width(),
             h - o - topRight.height() - bottomRight.height()),
        rightStretch);
    tile(QRect(l + bottomLeft.width(), b + 1 - bottomStretch.height(), w - bottomLeft.width() - bottomRight.width(),
             bottomLeft.height()),
        bottomStretch);
    painter->restore();
}

void ArthurStyle::drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (!qstyleoption_cast<const QStyleOptionButton*>(option))
        return;
    const int x = option->rect.x(), y = option->rect.y(), w = option->rect.width();
    painter->save();

    const auto* button = qobject_cast<const QPushButton*>(widget);
    // Only a button placed directly in a group box gets this background.
    if (button && button->parentWidget() && qobject_cast<const QGroupBox*>(button->parentWidget())) {
        // The button's background continues the group box's gradient.
        QLinearGradient gradient(0, 0, 0, button->parentWidget()->height());
        gradient.setColorAt(0, QColor(224, 224, 224));
        gradient.setColorAt(1, Qt::white);
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        // The gradient is measured from the top of the group box, but the painter works in the
        // button's coordinates. Moving the origin back by the button's position makes a button at
        // row 50 begin with the colour the box has there.
        painter->setBrushOrigin(-button->pos());
        painter->drawRect(option->rect);
        painter->setBrushOrigin(0, 0);
    }

    const bool pressed = down(option);
    const QPixmap left = cachedPixmap(image(pressed ? "button_pressed_cap_left.png" : "button_normal_cap_left.png"));
    const QPixmap right = cachedPixmap(image(pressed ? "button_pressed_cap_right.png" : "button_normal_cap_right.png"));
    const QPixmap stretch = cachedPixmap(image(pressed ? "button_pressed_stretch.png" : "button_normal_stretch.png"));

    painter->drawPixmap(x, y, left);
    // The caps keep their size and the middle takes the rest. In a button narrower than both caps
    // this rectangle is invalid and is not drawn.
    const QRect middle(x + left.width(), y, w - left.width() - right.width(), left.height());
    if (!stretch.isNull() && middle.isValid())
        painter->drawTiledPixmap(middle, stretch);
    painter->drawPixmap(x + w - right.width(), y, right);

    // Painted last and mostly transparent, so the button pictures show through the green.
    if (hovered(option) && widget)
        painter->fillRect(widget->rect().adjusted(3, 5, -3, -5), QColor(31, 127, 31, 63));
    painter->restore();
}

void ArthurStyle::drawRadioIndicator(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (!qstyleoption_cast<const QStyleOptionButton*>(option))
        return;
    painter->save();
    // Painted before the indicator, which would otherwise be covered.
    if (hovered(option) && widget)
        drawHoverPill(painter, QRect(0, 0, widget->width(), widget->height()));
    // Sunken is tested first, so a checked button shows the pressed picture while it is held down.
    // The two names that differ only in hyphen and underscore are separate files.
    const char* file = (option->state & State_Sunken) ? "radiobutton-on.png"
        : (option->state & State_On)                  ? "radiobutton_on.png"
                                                      : "radiobutton_off.png";
    painter->drawPixmap(option->rect.topLeft(), cachedPixmap(image(file)));
    painter->restore();
}

void ArthurStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    switch (control) {
    case CC_Slider:
        drawSlider(option, painter, widget);
        break;
    case CC_GroupBox:
        drawGroupBox(option, painter, widget);
        break;
    default:
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        break;
    }
}

void ArthurStyle::drawSlider(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider)
        return;
    const QRect groove = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
    painter->save();
    // Leaves 4 pixels free above and below: a slider 27 high gets a pill 19 high.
    if (hovered(option) && widget)
        drawHoverPill(painter, QRect(0, 4, widget->width(), widget->height() - 8));
    if ((option->subControls & SC_SliderGroove) && valid(groove)) {
        const QPixmap bar = cachedPixmap(image("slider_bar.png"));
        // Drawing into a rectangle stretches the bar to the groove's width less 5 pixels at each
        // end, while it keeps its own height.
        painter->drawPixmap(QRect(groove.left() + 5, groove.top(), groove.width() - 10, bar.height()), bar);
    }
    // Comes after the groove, so that the handle lies on top of the bar.
    if ((option->subControls & SC_SliderHandle) && valid(handle))
        painter->drawPixmap(handle.topLeft(), cachedPixmap(image("slider_thumb_on.png")));
    painter->restore();
}

void ArthurStyle::drawGroupBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (!box)
        return;
    // The option is const, so the label flag is cleared in a copy. Otherwise the base style would
    // write its own title as well.
    QStyleOptionGroupBox withoutLabel(*box);
    withoutLabel.subControls &= ~SC_GroupBoxLabel;
    // The base style calls back with PE_FrameGroupBox, which brings the drawing to
    // drawGroupBoxFrame.
    QProxyStyle::drawComplexControl(CC_GroupBox, &withoutLabel, painter, widget);

    if (!(box->subControls & SC_GroupBoxLabel))
        return;
    const QPixmap left = cachedPixmap(image("title_cap_left.png"));
    const QPixmap right = cachedPixmap(image("title_cap_right.png"));
    const QPixmap stretch = cachedPixmap(image("title_stretch.png"));
    // Width and centre have to be computed as in subControlRect, or the caps would no longer meet
    // the label.
    const int tw = box->fontMetrics.horizontalAdvance(box->text) + 20;
    const int cx = (box->rect.left() + box->rect.right()) / 2;
    painter->drawPixmap(cx - tw / 2, 0, left);
    const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
    if (!stretch.isNull() && label.isValid())
        painter->drawTiledPixmap(label, stretch);
    // right() is the last column inside the label, so one more sets the cap directly against it.
    painter->drawPixmap(label.right() + 1, 0, right);

    painter->save();
    // Three faint black copies, one pixel down and up to two to the right, make a shadow. The
    // white text has to be the last pass, or the shadow would darken it.
    const struct {
        QPoint offset;
        QColor color;
    } passes[] = {
        { QPoint(0, 1), QColor(0, 0, 0, 31) },
        { QPoint(2, 1), QColor(0, 0, 0, 31) },
        { QPoint(1, 1), QColor(0, 0, 0, 62) },
        { QPoint(0, 0), Qt::white },
    };
    for (const auto& pass : passes) {
        painter->setPen(pass.color);
        painter->drawText(label.translated(pass.offset), Qt::AlignCenter, box->text);
    }
    painter->restore();
}
