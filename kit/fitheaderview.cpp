#include "fitheaderview.h"
#include "fitdelegate.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QTableView>

namespace {
// Far more than the captions of any list; beyond it the memory starts again.
constexpr int kMaxCaptionSizes = 1024;
}

FitHeaderView::FitHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
}

void FitHeaderView::install(QTableView* view, Qt::Orientation orientation)
{
    // The section sizes are left to follow the font and style, as a new header's do.
    const bool horizontal = orientation == Qt::Horizontal;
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

bool FitHeaderView::Key::operator==(const Key& other) const
{
    return text == other.text && hasFont == other.hasFont && (!hasFont || font == other.font)
        && headerFont == other.headerFont && icon == other.icon && alignment == other.alignment && look == other.look
        && rect == other.rect && sortIndicator == other.sortIndicator && enabled == other.enabled
        && direction == other.direction && elideMode == other.elideMode && defaultAlignment == other.defaultAlignment
        && orientation == other.orientation;
}

// The fonts are compared, not hashed: hashing a font spells it out as text.
size_t qHash(const FitHeaderView::Key& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.hasFont, key.icon, key.alignment, key.look, key.rect.width(),
        key.rect.height(), key.sortIndicator, key.enabled, key.direction, key.elideMode, key.defaultAlignment,
        key.orientation);
}

QSize FitHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QAbstractItemModel* source = model();
    if (!source)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QVariant given = source->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (given.isValid())
        return qvariant_cast<QSize>(given);
    // The header's measure reads the section's caption, font, picture and alignment, and the header's own
    // style, font, size, state and settings.
    ensurePolished();
    Key key;
    key.text = source->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant font = source->headerData(logicalIndex, orientation(), Qt::FontRole);
    key.hasFont = font.isValid() && font.canConvert<QFont>();
    if (key.hasFont)
        key.font = qvariant_cast<QFont>(font);
    key.headerFont = this->font();
    const QVariant decoration = source->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    if (decoration.isValid()) {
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
    if (known.size() >= kMaxCaptionSizes)
        known.clear();
    known.insert(key, size);
    return size;
}

int FitHeaderView::lookNumber() const
{
    if (knownLook >= 0)
        return knownLook;
    static QHash<QString, int> looks;
    const QString description = FitDelegate::describeLook(this, style());
    knownLook = looks.value(description, -1);
    if (knownLook < 0) {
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
    sizes().clear();
}

bool FitHeaderView::event(QEvent* event)
{
    // Style, sheets and fonts are part of what is remembered; a screen of another resolution is not.
    const QEvent::Type type = event->type();
    if (type == QEvent::ScreenChangeInternal)
        forgetSizes();
    if (type == QEvent::ParentChange || type == QEvent::StyleChange)
        knownLook = -1;
    return QHeaderView::event(event);
}
