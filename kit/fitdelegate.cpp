#include "fitdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace {
// Enough for the distinct cells of a few screens of a wide list; beyond it the memory starts again.
constexpr int kMaxSizes = 4096;
constexpr int kMaxFonts = 16;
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
    return text == other.text && style == other.style && widget == other.widget && font == other.font
        && icon == other.icon && decorationSize == other.decorationSize && wrapSize == other.wrapSize
        && features == other.features && state == other.state && checkState == other.checkState
        && decorationPosition == other.decorationPosition && displayAlignment == other.displayAlignment
        && decorationAlignment == other.decorationAlignment && elideMode == other.elideMode
        && direction == other.direction && position == other.position;
}

size_t qHash(const FitDelegate::Key& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.style, key.widget, key.font, key.icon, key.decorationSize.width(),
        key.decorationSize.height(), key.wrapSize.width(), key.wrapSize.height(), key.features, key.state,
        key.checkState, key.displayAlignment, key.decorationPosition + 8 * key.elideMode + 64 * key.direction,
        key.position);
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

    Key key;
    key.text = opt.text;
    key.style = style;
    key.widget = widget;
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

    const auto known = sizes.constFind(key);
    if (known != sizes.constEnd())
        return *known;
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    if (sizes.size() >= kMaxSizes)
        sizes.clear();
    watch(widget);
    sizes.insert(key, size);
    return size;
}

void FitDelegate::forgetSizes() const
{
    sizes.clear();
    fonts.clear();
}

int FitDelegate::fontNumber(const QFont& font) const
{
    const int known = int(fonts.indexOf(font));
    if (known >= 0)
        return known;
    if (fonts.size() >= kMaxFonts)
        forgetSizes();
    fonts.append(font);
    return int(fonts.size()) - 1;
}

void FitDelegate::watch(const QWidget* widget) const
{
    if (!widget || watchedWidgets.contains(widget))
        return;
    watchedWidgets.insert(widget);
    auto* self = const_cast<FitDelegate*>(this);
    const_cast<QWidget*>(widget)->installEventFilter(self);
    // Another widget may come to live at the same address.
    connect(widget, &QObject::destroyed, self, [self](QObject* gone) {
        self->watchedWidgets.remove(gone);
        self->forgetSizes();
    });
}

bool FitDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (!watchedWidgets.contains(watched))
        return QStyledItemDelegate::eventFilter(watched, event);
    if (remeasures(event))
        forgetSizes();
    return false;
}

bool FitDelegate::remeasures(const QEvent* event)
{
    // A style sheet, a font or a screen of another resolution measures the same text anew.
    const QEvent::Type type = event->type();
    return type == QEvent::StyleChange || type == QEvent::FontChange || type == QEvent::ScreenChangeInternal;
}
