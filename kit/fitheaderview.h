#pragma once

#include "paintedcopy.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>

class QTableView;

// A header whose sections' sizes from their captions are remembered. Fitting a list's columns measures
// every caption again although captions seldom change; the answer is the header's own, remembered under
// everything that measure reads, so a fitted width is the plain header's. The memory is the program's: a
// window opened again measures only the captions it has not shown before. Sections painted on the
// header's screen are remembered as painted and copied when they come again: a list refreshed with the
// same captions and row numbers paints no section anew. Each header also keeps its own sections' sizes until
// its model or its settings change: the table measures its headers again after every resized section.
class FitHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit FitHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Forgets the sections' sizes, and follows the new model's changes.
    void setModel(QAbstractItemModel* model) override;

    // Forgets every remembered size and painted section; the next measures and paints ask the style again.
    static void forgetSizes();

    // Makes a fitting header the table's header of that orientation, keeping the settings of the one it
    // replaces.
    static void install(QTableView* view, Qt::Orientation orientation = Qt::Horizontal);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    // Paints as the plain header does, from the painted section when the same section comes again.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Key {
        QString text;
        QFont font;
        bool hasFont = false;
        QFont headerFont;
        qint64 icon = 0;
        int alignment = 0;
        // The header's style and style sheets, as FitDelegate::describeLook tells them, by number.
        int look = -1;
        QSize rect;
        bool sortIndicator = false;
        bool enabled = false;
        int direction = 0;
        int elideMode = 0;
        int defaultAlignment = 0;
        int orientation = 0;

        bool operator==(const Key& other) const;
    };
    friend size_t qHash(const Key& key, size_t seed);

    // A section as painted on the header's screen: everything the style's painting of it reads.
    struct SectionKey {
        QString text;
        // The painter's, which the header sets to the section's own font.
        QFont font;
        QFont headerFont;
        qint64 icon = 0;
        // The header's palette, and the colours the model may give a section in it.
        qint64 palette = 0;
        QRgb buttonText = 0;
        QRgb button = 0;
        QRgb window = 0;
        QRgb pen = 0;
        QSize size;
        PaintedCopy::Ground ground;
        int look = -1;
        int section = 0;
        int state = 0;
        int colorGroup = 0;
        int textAlignment = 0;
        int iconAlignment = 0;
        int position = 0;
        int selectedPosition = 0;
        int sortIndicator = 0;
        int orientation = 0;
        int direction = 0;
        int elideMode = 0;
        bool dragTarget = false;
        int layoutDirection = 0;
        int hints = 0;

        bool operator==(const SectionKey& other) const;
    };
    friend size_t qHash(const SectionKey& key, size_t seed);
    // The key of a section painted on the header's screen, when a copy of it paints the same pixels.
    bool sectionKeyOf(const QPainter* painter, const QRect& rect, int logicalIndex, SectionKey* key) const;

    // The header's own settings its measure of a section reads, compared at each measure: most of them change
    // without a signal or an event. Not the header's own size: a section is measured from its caption, and
    // each layout of the list sets the headers' sizes again.
    struct Settings {
        int sortSection = -1;
        int sortOrder = 0;
        int defaultAlignment = 0;
        int elideMode = 0;
        int direction = 0;
        // Of the program's remembered sizes: a new one when they are forgotten.
        int generation = 0;
        bool sortIndicator = false;
        bool enabled = false;

        bool operator==(const Settings& other) const;
    };
    Settings settings() const;
    // Forgets the sizes of the sections from first to last, or of all.
    void forgetMeasured(int first = 0, int last = -1) const;

    // The section's size from the program's memory, measured when it is not there.
    QSize rememberedSize(int logicalIndex) const;
    // The program's remembered sizes.
    static QHash<Key, QSize>& sizes();
    // The program's painted sections, bounded by their bytes.
    static QCache<SectionKey, QImage>& sections();
    // The number of the header's look, told once until the header moves or its style changes: a header
    // of many rows measures each of them.
    int lookNumber() const;
    mutable int knownLook = -1;
    // Each logical section's size, measured under measuredUnder; an invalid size is not measured yet.
    mutable QList<QSize> measured;
    mutable Settings measuredUnder;
    QList<QMetaObject::Connection> modelConnections;
};
