/*
 * Paints and measures the sections of a table's header from remembered results, so that the same
 * caption under the same conditions is worked out once. A size is looked up first in the header's
 * own list, by section, then in a table shared by the headers, and only then measured by the base
 * class; painted sections come from a shared cache of images. Model signals and events clear the
 * header's own list, and so does a change in its settings, checked at each measure. The shared
 * stores have no lock and belong to the interface thread.
 */
#include "fitheaderview.h"
#include "fitdelegate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionHeaderV2>
#include <QTableView>

#include <tuple>

namespace {
// Far more than the captions of any list; beyond it the memory starts again.
constexpr int kMaxCaptionSizes = 1024;
// Painted sections, in kilobytes: the captions and row numbers of a few full-screen lists.
constexpr int kMaxSectionKilobytes = 2 * 1024;

// How often the program's remembered sizes were forgotten: a header's own sizes go with them.
int sizesForgotten = 0;

// Whether the palette paints alike wherever it is painted: a pattern or a gradient would start at the
// painter's origin, which a copy moves.
bool solid(const QPalette& palette)
{
    for (int group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // One pattern or gradient in any role of any group is enough to refuse, even if the
            // section would not use that brush.
            const Qt::BrushStyle style = palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)).style();
            if (style != Qt::SolidPattern && style != Qt::NoBrush)
                return false;
        }
    return true;
}
}

FitHeaderView::FitHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
}

void FitHeaderView::install(QTableView* view, Qt::Orientation orientation)
{
    // The section sizes are left to follow the font and style, as a new header's do.
    const bool horizontal = orientation == Qt::Horizontal;
    // The old header is read before the new one is set, because the view may delete it when it is
    // replaced. What is not copied here, such as resize modes and connections made to the old
    // header, is lost, so install comes before such setup.
    const QHeaderView* old = horizontal ? view->horizontalHeader() : view->verticalHeader();
    auto* header = new FitHeaderView(orientation, view);
    header->setSectionsClickable(old->sectionsClickable());
    header->setHighlightSections(old->highlightSections());
    header->setStretchLastSection(old->stretchLastSection());
    header->setSortIndicatorShown(old->isSortIndicatorShown());
    header->setDefaultAlignment(old->defaultAlignment());
    header->setHidden(old->isHidden());
    if (horizontal)
        view->setHorizontalHeader(header);
    else
        view->setVerticalHeader(header);
}

void FitHeaderView::setModel(QAbstractItemModel* newModel)
{
    // Setting the same model again keeps both the connections and the sizes. Disconnecting by
    // handle cuts only the connections made here and leaves the base class's own to the old model
    // alone.
    if (newModel != model()) {
        for (const QMetaObject::Connection& connection : std::as_const(modelConnections))
            disconnect(connection);
        modelConnections.clear();
        forgetMeasured();
    }
    if (newModel && modelConnections.isEmpty()) {
        // Connected before the header's own handling of the model's changes, which may measure at once.
        const auto forgetAll = [this] { forgetMeasured(); };
        // The model signals both orientations through one signal; a changed row caption must not
        // cost a column header its sizes.
        const auto forgetCaptions = [this](Qt::Orientation changed, int first, int last) {
            if (changed == orientation())
                forgetMeasured(first, last);
        };
        // A table model tells a row's mark going back to its number with the row's cells only.
        const auto forgetCells = [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (orientation() == Qt::Horizontal)
                forgetMeasured(topLeft.column(), bottomRight.column());
            else
                forgetMeasured(topLeft.row(), bottomRight.row());
        };
        using Model = QAbstractItemModel;
        // Sizes are kept by section number, and an inserted, removed or moved section gives other
        // numbers to those behind it. Such changes therefore drop the whole list, while changed
        // captions or cells drop only their range.
        modelConnections = { connect(newModel, &Model::headerDataChanged, this, forgetCaptions),
            connect(newModel, &Model::dataChanged, this, forgetCells),
            connect(newModel, &Model::modelReset, this, forgetAll),
            connect(newModel, &Model::layoutChanged, this, forgetAll),
            connect(newModel, &Model::rowsInserted, this, forgetAll),
            connect(newModel, &Model::rowsRemoved, this, forgetAll),
            connect(newModel, &Model::rowsMoved, this, forgetAll),
            connect(newModel, &Model::columnsInserted, this, forgetAll),
            connect(newModel, &Model::columnsRemoved, this, forgetAll),
            connect(newModel, &Model::columnsMoved, this, forgetAll),
            connect(newModel, &QObject::destroyed, this, forgetAll) };
    }
    QHeaderView::setModel(newModel);
}

bool FitHeaderView::Key::operator==(const Key& other) const
{
    // The model's font counts only when it gave one; the header's own font is compared in either
    // case.
    return text == other.text && hasFont == other.hasFont && (!hasFont || font == other.font)
        && headerFont == other.headerFont && icon == other.icon && alignment == other.alignment && look == other.look
        && rect == other.rect && sortIndicator == other.sortIndicator && enabled == other.enabled
        && direction == other.direction && elideMode == other.elideMode && defaultAlignment == other.defaultAlignment
        && orientation == other.orientation;
}

// The fonts are compared, not hashed: hashing a font spells it out as text.
size_t qHash(const FitHeaderView::Key& key, size_t seed)
{
    // Leaving the fonts out is allowed, since equal keys still hash alike. Keys that differ only
    // in a font collide, and operator== tells them apart.
    return qHashMulti(seed, key.text, key.hasFont, key.icon, key.alignment, key.look, key.rect.width(),
        key.rect.height(), key.sortIndicator, key.enabled, key.direction, key.elideMode, key.defaultAlignment,
        key.orientation);
}

bool FitHeaderView::SectionKey::operator==(const SectionKey& other) const
{
    const auto tied = [](const SectionKey& key) {
        // Whatever can change a section's pixels must be set in sectionKeyOf and listed here as
        // well; a field missing from this list would let an image painted for another state be
        // drawn.
        return std::tie(key.text, key.font, key.headerFont, key.icon, key.palette, key.buttonText, key.button,
            key.window, key.pen, key.size, key.ground.underlay, key.ground.dpr, key.look, key.section, key.state,
            key.colorGroup, key.textAlignment, key.iconAlignment, key.position, key.selectedPosition, key.sortIndicator,
            key.orientation, key.direction, key.elideMode, key.dragTarget, key.layoutDirection, key.hints);
    };
    return tied(*this) == tied(other);
}

size_t qHash(const FitHeaderView::SectionKey& key, size_t seed)
{
    // Small values are packed into one number: position 2, selected position 1 and sort indicator
    // 1 give 2 + 8 + 64 = 74. An overlap would cost only a collision, because operator== compares
    // the fields one by one.
    return qHashMulti(seed, key.text, key.icon, key.palette, key.buttonText, key.button, key.window, key.pen,
        key.size.width(), key.size.height(), key.ground.underlay, key.look, key.section, key.state,
        key.textAlignment + 1024 * key.iconAlignment, key.position + 8 * key.selectedPosition + 64 * key.sortIndicator,
        key.orientation + 4 * key.direction + 16 * key.elideMode + 64 * key.layoutDirection + 256 * key.colorGroup,
        key.ground.dpr + 8 * int(key.dragTarget), key.hints);
}

QCache<FitHeaderView::SectionKey, QImage>& FitHeaderView::sections()
{
    // The cache owns its images and deletes the least recently used when the total cost passes the
    // limit. The cost given at insertion must therefore be in kilobytes too.
    static QCache<SectionKey, QImage> known(kMaxSectionKilobytes);
    return known;
}

bool FitHeaderView::sectionKeyOf(const QPainter* painter, const QRect& rect, int logicalIndex, SectionKey* key) const
{
    // On false the key is only partly filled and must not be used.
    if (!PaintedCopy::lands(painter, viewport(), &key->ground))
        return false;
    // The option the plain header paints the section from.
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    // Taken before the section's own colours are put in: a palette altered for a section gets a
    // new cache key, so the same section would not match at its next painting. The colours a
    // section can alter are read afterwards as button text, button and window.
    key->palette = opt.palette.cacheKey();
    initStyleOptionForIndex(&opt, logicalIndex);
    // A section under the mouse or pressed may be drawn in motion.
    const bool pressed = (opt.state & QStyle::State_Sunken) && QGuiApplication::mouseButtons() != Qt::NoButton;
    if ((opt.state & QStyle::State_MouseOver) || pressed || !solid(opt.palette))
        return false;
    key->text = opt.text;
    key->font = painter->font();
    key->headerFont = font();
    key->icon = opt.icon.isNull() ? 0 : opt.icon.cacheKey();
    key->buttonText = opt.palette.color(QPalette::ButtonText).rgba();
    key->button = opt.palette.color(QPalette::Button).rgba();
    key->window = opt.palette.color(QPalette::Window).rgba();
    key->pen = painter->pen().color().rgba();
    key->size = rect.size();
    key->look = lookNumber();
    key->section = opt.section;
    key->state = int(opt.state);
    key->colorGroup = int(opt.palette.currentColorGroup());
    key->textAlignment = int(opt.textAlignment);
    key->iconAlignment = int(opt.iconAlignment);
    key->position = int(opt.position);
    key->selectedPosition = int(opt.selectedPosition);
    key->sortIndicator = int(opt.sortIndicator);
    key->orientation = int(opt.orientation);
    key->direction = int(opt.direction);
    key->elideMode = int(opt.textElideMode);
    key->dragTarget = opt.isSectionDragTarget;
    key->layoutDirection = int(painter->layoutDirection());
    key->hints = int(painter->renderHints());
    return true;
}

void FitHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    SectionKey key;
    if (!rect.isValid() || !sectionKeyOf(painter, rect, logicalIndex, &key)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QCache<SectionKey, QImage>& known = sections();
    const QImage* section = known.object(key);
    if (!section) {
        QPainter on;
        QImage* painted = PaintedCopy::canvas(rect.size(), key.ground, painter, &on);
        // Painted at the origin, so one image serves the section wherever it is scrolled to; for
        // that reason the key holds the size of the rectangle but not its place.
        QHeaderView::paintSection(&on, QRect(QPoint(0, 0), rect.size()), logicalIndex);
        // The painter must let go of the image before the cache takes it, since the insertion
        // below may delete it.
        on.end();
        section = painted;
        // An image that costs more than the whole cache is deleted by the failed insertion. The
        // pointer is cleared so that the section is painted directly below instead of from freed
        // memory.
        if (!known.insert(key, painted, PaintedCopy::kilobytes(*painted)))
            section = nullptr;
    }
    if (section)
        painter->drawImage(rect.topLeft(), *section);
    else
        QHeaderView::paintSection(painter, rect, logicalIndex);
}

bool FitHeaderView::Settings::operator==(const Settings& other) const
{
    const auto tied = [](const Settings& settings) {
        return std::tie(settings.sortSection, settings.sortOrder, settings.defaultAlignment, settings.elideMode,
            settings.direction, settings.generation, settings.sortIndicator, settings.enabled);
    };
    return tied(*this) == tied(other);
}

FitHeaderView::Settings FitHeaderView::settings() const
{
    Settings now;
    now.sortSection = sortIndicatorSection();
    now.sortOrder = int(sortIndicatorOrder());
    now.defaultAlignment = int(defaultAlignment());
    now.elideMode = int(textElideMode());
    now.direction = int(layoutDirection());
    // Ties the header's own sizes to the shared ones. If they were measured at count 3 and
    // forgetSizes has since made it 4, the comparison in sectionSizeFromContents fails and the
    // list is cleared.
    now.generation = sizesForgotten;
    now.sortIndicator = isSortIndicatorShown();
    now.enabled = isEnabled();
    return now;
}

void FitHeaderView::forgetMeasured(int first, int last) const
{
    // A negative last means everything, which is also what a change signalled with invalid indexes
    // leads to. Otherwise the range is cut to what is held: with 5 sizes, sections 3 to 9 clear 3
    // and 4. An invalid size marks a section as not measured.
    if (last < 0) {
        measured.clear();
        return;
    }
    for (int section = qMax(first, 0); section <= last && section < measured.size(); ++section)
        measured[section] = QSize();
}

QSize FitHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    if (!model())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // Polishing may give the header another font or style.
    ensurePolished();
    // Compared at each call, so a changed alignment, sort indicator or elide mode takes effect
    // without the setter having to tell this class.
    const Settings now = settings();
    if (!(now == measuredUnder)) {
        measured.clear();
        measuredUnder = now;
    }
    if (logicalIndex < measured.size() && measured.at(logicalIndex).isValid())
        return measured.at(logicalIndex);
    const QSize size = rememberedSize(logicalIndex);
    // Grows to the full section count at once, so measuring 20 sections in turn resizes once; the
    // larger value covers an index beyond the count. New entries are invalid sizes and so count as
    // not measured.
    if (logicalIndex >= measured.size())
        measured.resize(qMax(logicalIndex + 1, count()));
    measured[logicalIndex] = size;
    return size;
}

QSize FitHeaderView::rememberedSize(int logicalIndex) const
{
    QAbstractItemModel* source = model();
    // A size the model gives is returned before the shared table is touched: the key does not hold
    // it, and another header with the same caption must not receive it.
    const QVariant given = source->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (given.isValid())
        return qvariant_cast<QSize>(given);
    // The header's measure reads the section's caption, font, picture and alignment, and the header's own
    // style, font, size, state and settings.
    Key key;
    key.text = source->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant font = source->headerData(logicalIndex, orientation(), Qt::FontRole);
    key.hasFont = font.isValid() && font.canConvert<QFont>();
    if (key.hasFont)
        key.font = qvariant_cast<QFont>(font);
    key.headerFont = this->font();
    const QVariant decoration = source->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    if (decoration.isValid()) {
        // The decoration may be an icon or a pixmap; when it does not convert to an icon, it is
        // tried as a pixmap.
        QIcon icon = qvariant_cast<QIcon>(decoration);
        if (icon.isNull())
            icon = qvariant_cast<QPixmap>(decoration);
        key.icon = icon.isNull() ? 0 : icon.cacheKey();
    }
    key.alignment = source->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole).toInt();
    key.look = lookNumber();
    key.rect = size();
    key.sortIndicator = isSortIndicatorShown();
    key.enabled = isEnabled();
    key.direction = int(layoutDirection());
    key.elideMode = int(textElideMode());
    key.defaultAlignment = int(defaultAlignment());
    key.orientation = int(orientation());

    QHash<Key, QSize>& known = sizes();
    const auto at = known.constFind(key);
    if (at != known.constEnd())
        return *at;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Emptied as a whole instead of entry by entry: with 1024 sizes held, the next new key starts
    // the table again, so it never holds more than that.
    if (known.size() >= kMaxCaptionSizes)
        known.clear();
    known.insert(key, size);
    return size;
}

int FitHeaderView::lookNumber() const
{
    if (knownLook >= 0)
        return knownLook;
    // Turns the long description of a look into a small number that keys can compare cheaply. The
    // table is never emptied, not even by forgetSizes, so a number is not given to a second look
    // and an old key cannot match a new one.
    static QHash<QString, int> looks;
    const QString description = FitDelegate::describeLook(this, style());
    knownLook = looks.value(description, -1);
    if (knownLook < 0) {
        // The size before the insertion is the next free number: with looks 0 and 1 known, the
        // third gets 2.
        knownLook = int(looks.size());
        looks.insert(description, knownLook);
    }
    return knownLook;
}

QHash<FitHeaderView::Key, QSize>& FitHeaderView::sizes()
{
    // Headers are measured on the interface thread only.
    static QHash<Key, QSize> known;
    return known;
}

void FitHeaderView::forgetSizes()
{
    // The other headers cannot be reached from here; the raised count makes each drop its own
    // sizes when it next measures.
    ++sizesForgotten;
    sizes().clear();
    sections().clear();
}

bool FitHeaderView::viewportEvent(QEvent* event)
{
    // A new font reaches the header's viewport before the header itself, and the header forgets its measure
    // there: what it measures in between must not come from the old font.
    if (FitDelegate::remeasures(event))
        forgetMeasured();
    return QHeaderView::viewportEvent(event);
}

bool FitHeaderView::event(QEvent* event)
{
    // Style, sheets and fonts are part of what is remembered; a screen of another resolution is not.
    const QEvent::Type type = event->type();
    if (type == QEvent::ScreenChangeInternal)
        forgetSizes();
    // A style sheet is inherited from the parents, so a new parent can change the look as a new
    // style does. The number is worked out again when next asked for.
    if (type == QEvent::ParentChange || type == QEvent::StyleChange)
        knownLook = -1;
    // Done before the base class handles the event, because it may measure the sections at once
    // and would be given the old sizes.
    if (FitDelegate::remeasures(event) || type == QEvent::ParentChange || type == QEvent::LocaleChange)
        forgetMeasured();
    return QHeaderView::event(event);
}
