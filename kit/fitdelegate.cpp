#include "fitdelegate.h"

#include "numberfield.h"
#include "paintedcopy.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

#include <limits>
#include <memory>

namespace {
// Enough for the distinct cells of the lists of a working day; beyond it the memory starts again.
constexpr int kMaxSizes = 32768;
constexpr int kMaxTexts = 8192;
constexpr int kMaxFonts = 64;
constexpr int kMaxLooks = 1024;
// Painted cells, in kilobytes: two screens of a full-screen list.
constexpr int kMaxCellKilobytes = 12 * 1024;
// The widest line the text engine lays out, which the style gives a text that does not wrap.
constexpr int kUnboundedLine = std::numeric_limits<int>::max() / 256;
// How often a cell measured from its laid-out text is measured by the style as well, to see that the
// style still adds what it added before.
constexpr int kCheckEvery = 8;

// The fonts met so far, numbered by their place: most lists show one or two.
QList<QFont>& fonts()
{
    static QList<QFont> known;
    return known;
}

// The looks met so far, numbered by their description, and the look of each widget measured for.
QHash<QString, int>& looks()
{
    static QHash<QString, int> known;
    return known;
}

// The looks whose style sheets have rules of their own for a list's cells, which only the style applies.
QSet<int>& sheetedLooks()
{
    static QSet<int> known;
    return known;
}

QHash<const QObject*, int>& widgetLooks()
{
    static QHash<const QObject*, int> known;
    return known;
}

}

// Two widgets of one class and name, in windows of one class under the same sheets and style, are measured
// alike: a window opened again finds its sizes.
QString FitDelegate::describeLook(const QWidget* widget, const QStyle* style)
{
    QString look = QString::fromLatin1(style->metaObject()->className()) + QLatin1Char('|') + style->name()
        + QLatin1Char('|') + qApp->styleSheet();
    for (const QWidget* w = widget; w; w = w->parentWidget())
        look += QLatin1Char('|') + QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#')
            + w->objectName() + QLatin1Char('{') + w->styleSheet() + QLatin1Char('}');
    return look;
}

FitDelegate::FitDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void FitDelegate::install(QAbstractItemView* view)
{
    view->setItemDelegate(new FitDelegate(view));
}

bool FitDelegate::Key::operator==(const Key& other) const
{
    return hash == other.hash && text == other.text && look == other.look && font == other.font && icon == other.icon
        && decorationSize == other.decorationSize && wrapSize == other.wrapSize && features == other.features
        && state == other.state && checkState == other.checkState && decorationPosition == other.decorationPosition
        && displayAlignment == other.displayAlignment && decorationAlignment == other.decorationAlignment
        && elideMode == other.elideMode && direction == other.direction && position == other.position;
}

void FitDelegate::Key::rehash()
{
    hash = qHashMulti(0, text, look, font, icon, decorationSize.width(), decorationSize.height(), wrapSize.width(),
        wrapSize.height(), features, state, checkState, displayAlignment,
        decorationPosition + 8 * elideMode + 64 * direction, position, decorationAlignment);
}

size_t qHash(const FitDelegate::Key& key, size_t seed)
{
    return qHashMulti(seed, key.hash);
}

QHash<FitDelegate::Key, QSize>& FitDelegate::sizes()
{
    static QHash<Key, QSize> known;
    return known;
}

QHash<QPair<QString, int>, FitDelegate::LaidOutText>& FitDelegate::texts()
{
    static QHash<QPair<QString, int>, LaidOutText> known;
    return known;
}

QHash<FitDelegate::Key, FitDelegate::Addition>& FitDelegate::additions()
{
    static QHash<Key, Addition> known;
    return known;
}

const FitDelegate::LaidOutText* FitDelegate::laidOut(const QStyleOptionViewItem& option)
{
    // A picture, a check box or more than one line place the text as only the style knows. Text that may
    // wrap is drawn here only when it fits on one line, where it does not wrap.
    constexpr auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if (!(option.features & QStyleOptionViewItem::HasDisplay) || (option.features & others) || option.text.isEmpty()
        || (option.state & QStyle::State_Editing) || option.text.contains(QChar::LineSeparator)
        || option.text.contains(QLatin1Char('\n')))
        return nullptr;
    QHash<QPair<QString, int>, LaidOutText>& known = texts();
    const QPair<QString, int> key(option.text, fontNumber(option.font));
    auto found = known.find(key);
    if (found != known.end())
        return &*found;
    if (known.size() >= kMaxTexts)
        known.clear();
    // As the style lays out a cell's text to measure it: in the cell's font, on one line as long as the
    // text, wrapping at words.
    // The layout keeps its shaped glyphs to be drawn as the style draws its own.
    auto layout = std::make_shared<QTextLayout>(option.text, option.font);
    QTextOption wrapped;
    wrapped.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(wrapped);
    layout->setCacheEnabled(true);
    LaidOutText text;
    qreal width = 0;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(kUnboundedLine);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = qMax(width, line.naturalTextWidth());
        text.advance = line.horizontalAdvance();
    }
    layout->endLayout();
    text.layout = std::move(layout);
    text.size = QSizeF(width, height);
    return &*known.insert(key, text);
}

QSize FitDelegate::measure(const QStyleOptionViewItem& option, const Key& key, QStyle* style) const
{
    const QWidget* widget = option.widget;
    // Text that wraps is measured against the cell's width, which only the style knows how to share.
    const LaidOutText* text
        = (option.features & QStyleOptionViewItem::WrapText) && option.rect.isValid() ? nullptr : laidOut(option);
    if (!text)
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), widget);
    const QSize own(qCeil(text->size.width()), qCeil(text->size.height()));
    Key look = key;
    look.text.clear();
    look.rehash();
    QHash<Key, Addition>& known = additions();
    if (known.size() >= kMaxLooks && !known.contains(look))
        known.clear();
    Addition& addition = known[look];
    if (addition.known && !addition.varies && ++addition.sinceChecked < kCheckEvery)
        return own + addition.added;
    addition.sinceChecked = 0;
    const QSize measured = style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), widget);
    const QSize added = measured - own;
    if (addition.firstWidth < 0) {
        addition.added = added;
        addition.firstWidth = own.width();
    } else if (added != addition.added) {
        // Sizes told from the addition may be wrong: every cell of this look is measured by the style again.
        if (addition.known)
            sizes().clear();
        addition.varies = true;
    } else if (own.width() != addition.firstWidth) {
        addition.known = true;
    }
    return measured;
}

bool FitDelegate::CellKey::operator==(const CellKey& other) const
{
    return key == other.key && size == other.size && palette == other.palette && colorGroup == other.colorGroup
        && backgroundStyle == other.backgroundStyle && background == other.background && underlay == other.underlay
        && dpr == other.dpr && hints == other.hints && layoutDirection == other.layoutDirection;
}

size_t qHash(const FitDelegate::CellKey& key, size_t seed)
{
    return qHashMulti(qHash(key.key, seed), key.size.width(), key.size.height(), key.palette, key.colorGroup,
        key.backgroundStyle, key.background, key.underlay, key.dpr + 8 * key.layoutDirection, key.hints);
}

QCache<FitDelegate::CellKey, QImage>& FitDelegate::cells()
{
    static QCache<CellKey, QImage> known(kMaxCellKilobytes);
    return known;
}

bool FitDelegate::cellKeyOf(const QPainter* painter, const QStyleOptionViewItem& option, const QWidget* widget,
    const QStyle* style, CellKey* key) const
{
    // A table paints a cell on its screen on its background, the row's panel, then the cell: copied, the
    // painted cell is the same when the background is one opaque colour and the painter puts the copy on
    // whole pixels, as it is on the screen.
    const auto* table = qobject_cast<const QTableView*>(widget);
    PaintedCopy::Ground ground;
    if (!table || !PaintedCopy::lands(painter, table->viewport(), &ground))
        return false;
    // The focus frame of the current cell is drawn on what lies around the cell too.
    const QBrush& background = option.backgroundBrush;
    if ((option.state & QStyle::State_HasFocus)
        || (background.style() != Qt::NoBrush && (background.style() != Qt::SolidPattern || !background.isOpaque())))
        return false;
    key->key = keyOf(option, widget, style);
    key->size = option.rect.size();
    key->palette = option.palette.cacheKey();
    key->colorGroup = int(option.palette.currentColorGroup());
    key->backgroundStyle = int(background.style());
    key->background = background.style() == Qt::NoBrush ? 0 : background.color().rgba();
    key->underlay = ground.underlay;
    key->dpr = ground.dpr;
    key->hints = int(painter->renderHints());
    key->layoutDirection = int(painter->layoutDirection());
    return true;
}

void FitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    CellKey key;
    if (!cellKeyOf(painter, opt, widget, style, &key)) {
        paintCell(painter, opt, style);
        return;
    }
    QCache<CellKey, QImage>& known = cells();
    if (const QImage* cell = known.object(key)) {
        painter->drawImage(opt.rect.topLeft(), *cell);
        return;
    }
    QImage painted;
    const QImage* screen = nullptr;
    QRect at;
    if (paintsWhole(painter, opt.rect, &screen, &at)) {
        // Painted in place, as any other cell, and kept as it now stands on the screen's picture: painting
        // it into a picture of its own and copying that over would paint it twice.
        paintCell(painter, opt, style);
        painted = screen->copy(at);
        // On an opaque background every pixel of the cell is opaque: copied back without blending.
        if (painted.format() == QImage::Format_ARGB32_Premultiplied)
            painted.reinterpretAsFormat(QImage::Format_RGB32);
        painted.setDevicePixelRatio(key.dpr);
    } else {
        // A cell partly outside what is painted now is painted whole on a picture of its own: what the
        // table paints under the cell, then the cell, at the picture's corner.
        QPainter on;
        const std::unique_ptr<QImage> canvas(
            PaintedCopy::canvas(opt.rect.size(), PaintedCopy::Ground { key.underlay, key.dpr }, painter, &on));
        QStyleOptionViewItem row = option;
        row.rect.moveTopLeft(QPoint(0, 0));
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &row, &on, widget);
        QStyleOptionViewItem here = opt;
        here.rect.moveTopLeft(QPoint(0, 0));
        paintCell(&on, here, style);
        on.end();
        painted = std::move(*canvas);
        painter->drawImage(opt.rect.topLeft(), painted);
    }
    const int kilobytes = PaintedCopy::kilobytes(painted);
    known.insert(key, new QImage(std::move(painted)), kilobytes);
}

bool FitDelegate::paintsWhole(const QPainter* painter, const QRect& rect, const QImage** screen, QRect* at)
{
    // The parts of a cell outside what is being painted, or outside the picture, still hold what stood
    // there before.
    QPaintEngine* engine = painter->paintEngine();
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    *screen = static_cast<const QImage*>(device);
    *at = painter->deviceTransform().mapRect(rect);
    if (at->isEmpty() || !(*screen)->rect().contains(*at))
        return false;
    const QRegion painting = engine->systemClip();
    if (!painting.isEmpty() && !QRegion(*at).subtracted(painting).isEmpty())
        return false;
    return !painter->hasClipping() || QRegion(rect).subtracted(painter->clipRegion()).isEmpty();
}

void FitDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& opt, QStyle* style) const
{
    const QWidget* widget = opt.widget;
    // A style sheet's rules for cells (their font, colour, box) are known only to the style.
    const LaidOutText* text = sheetedLooks().contains(lookOf(widget, style)) ? nullptr : laidOut(opt);
    // The style's text rectangle of a cell without picture or check box: the cell less a margin each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const QSizeF size = text ? text->size : QSizeF();
    // Text that does not fit is shortened by the style.
    if (!text || size.width() > textRect.width() || size.height() > textRect.height()) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    QStyleOptionViewItem bare = opt;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    // The style's pen for item text.
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    // Placed as the style places its laid-out line: the line's top by the cell's alignment, the text along
    // the line by its advance, in the text engine's 64ths of a pixel.
    const Qt::Alignment alignment = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    const QRect lineBox = QStyle::alignedRect(
        Qt::LayoutDirectionAuto, opt.displayAlignment, QSize(qCeil(size.width()), qCeil(size.height())), textRect);
    const int room = textRect.width() * 64 - qRound(text->advance * 64);
    int along = 0;
    if (alignment & Qt::AlignRight)
        along = room;
    else if (alignment & Qt::AlignHCenter)
        along = room / 2;
    const QPointF at(textRect.x() + along / 64.0, lineBox.y());
    const QPen pen = painter->pen();
    painter->setPen(opt.palette.color(group, role));
    text->layout->draw(painter, at);
    painter->setPen(pen);
}

QString FitDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return NumberField::significant(value.toDouble());
    if (type != QMetaType::QDateTime)
        return QStyledItemDelegate::displayText(value, locale);
    // A time is told in the locale's words, which asks the system for them each time; a list shows the
    // same times at every measure and paint.
    const QDateTime time = value.toDateTime();
    TimeKey key { time.date().toJulianDay(), time.time().msecsSinceStartOfDay(), int(time.timeSpec()),
        time.timeSpec() == Qt::OffsetFromUTC ? time.offsetFromUtc() : 0, locale };
    QHash<TimeKey, QString>& known = timeTexts();
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    if (known.size() >= kMaxTexts)
        known.clear();
    return *known.insert(key, QStyledItemDelegate::displayText(value, locale));
}

bool FitDelegate::TimeKey::operator==(const TimeKey& other) const
{
    return day == other.day && msecs == other.msecs && spec == other.spec && offset == other.offset
        && locale == other.locale;
}

size_t qHash(const FitDelegate::TimeKey& key, size_t seed)
{
    return qHashMulti(seed, key.day, key.msecs, key.spec, key.offset, key.locale);
}

QHash<FitDelegate::TimeKey, QString>& FitDelegate::timeTexts()
{
    static QHash<TimeKey, QString> known;
    return known;
}

FitDelegate::Key FitDelegate::keyOf(const QStyleOptionViewItem& opt, const QWidget* widget, const QStyle* style) const
{
    Key key;
    key.text = opt.text;
    key.look = lookOf(widget, style);
    key.font = fontNumber(opt.font);
    key.icon = opt.icon.isNull() ? 0 : opt.icon.cacheKey();
    key.decorationSize = opt.decorationSize;
    // Only text that wraps is measured against the cell's rectangle.
    if (opt.features & QStyleOptionViewItem::WrapText)
        key.wrapSize = opt.rect.size();
    key.features = int(opt.features);
    key.state = int(opt.state);
    key.checkState = int(opt.checkState);
    key.decorationPosition = int(opt.decorationPosition);
    key.displayAlignment = int(opt.displayAlignment);
    key.decorationAlignment = int(opt.decorationAlignment);
    key.elideMode = int(opt.textElideMode);
    key.direction = int(opt.direction);
    key.position = int(opt.viewItemPosition);
    key.rehash();
    return key;
}

QSize FitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // As the plain delegate measures: a size the model gives wins, else the style measures the cell as
    // it would be painted.
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return qvariant_cast<QSize>(given);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const Key key = keyOf(opt, widget, style);

    QHash<Key, QSize>& known = sizes();
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    const QSize size = measure(opt, key, style);
    if (known.size() >= kMaxSizes)
        known.clear();
    known.insert(key, size);
    return size;
}

void FitDelegate::forgetSizes() const
{
    sizes().clear();
    cells().clear();
    texts().clear();
    additions().clear();
    fonts().clear();
    looks().clear();
    sheetedLooks().clear();
    widgetLooks().clear();
}

int FitDelegate::fontNumber(const QFont& font)
{
    QList<QFont>& known = fonts();
    const int number = int(known.indexOf(font));
    if (number >= 0)
        return number;
    if (known.size() >= kMaxFonts) {
        // A number may not come to mean another font while sizes remembered under it remain.
        sizes().clear();
        cells().clear();
        texts().clear();
        additions().clear();
        known.clear();
    }
    known.append(font);
    return int(known.size()) - 1;
}

int FitDelegate::lookOf(const QWidget* widget, const QStyle* style) const
{
    QHash<const QObject*, int>& ofWidgets = widgetLooks();
    const auto found = ofWidgets.constFind(widget);
    if (found != ofWidgets.constEnd())
        return *found;
    QHash<QString, int>& known = looks();
    if (known.size() >= kMaxLooks)
        forgetSizes();
    const QString description = describeLook(widget, style);
    int look = known.value(description, -1);
    if (look < 0) {
        look = int(known.size());
        known.insert(description, look);
        if (description.contains(QLatin1String("::item"), Qt::CaseInsensitive))
            sheetedLooks().insert(look);
    }
    ofWidgets.insert(widget, look);
    if (widget && !watchedWidgets.contains(widget)) {
        // The widget's look is told again when it moves to another window, or for another widget that
        // comes to live at its address; the sizes measured under the look stay.
        watchedWidgets.insert(widget);
        auto* self = const_cast<FitDelegate*>(this);
        const_cast<QWidget*>(widget)->installEventFilter(self);
        connect(widget, &QObject::destroyed, self, [self](QObject* gone) {
            self->watchedWidgets.remove(gone);
            widgetLooks().remove(gone);
        });
    }
    return look;
}

bool FitDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (!watchedWidgets.contains(watched))
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::ParentChange)
        widgetLooks().remove(watched);
    else if (remeasures(event))
        forgetSizes();
    return false;
}

bool FitDelegate::remeasures(const QEvent* event)
{
    // A style sheet, a font or a screen of another resolution measures the same text anew.
    const QEvent::Type type = event->type();
    return type == QEvent::StyleChange || type == QEvent::FontChange || type == QEvent::ScreenChangeInternal;
}
