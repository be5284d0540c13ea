#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QStyledItemDelegate>

#include <memory>

class QAbstractItemView;
class QStyle;
class QTextLayout;
class QWidget;

// A plain item delegate whose size hints are remembered. Fitting a list's columns to their contents asks
// every cell its size, and the style lays each text out again although the same few names, colours and
// sizes come back on every refresh and in every window. The answer is the style's own, remembered under
// everything the style's measure reads, so a fitted width is the width the plain delegate gives. The
// memory is the program's: a window opened again, or another list of the same look, measures only what
// it has not shown before. A cell of one line of text not met before is measured from the text laid out
// for its painting, plus what the style was seen to add around such a text in cells of the same look.
class FitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FitDelegate(QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints as the plain delegate does. A cell of one line of text that fits, the most of every list, has
    // its text laid out once for the program's life: the style paints the cell without it and the laid-out
    // text is drawn where the style puts it. Other cells the style paints whole. A table's cell painted on
    // its screen is remembered as painted, under everything its painting reads, and copied when the same
    // cell comes again: a list shown again, stepped back or repainted draws no text anew.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A number of a list as people read it: six significant digits, never the style's "1.23457E+06".
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    // Forgets every remembered size and painted cell; the next hints and paints ask the style again.
    void forgetSizes() const;

    // Makes a fitting delegate the view's delegate.
    static void install(QAbstractItemView* view);
    // Whether a widget's event makes remembered sizes of its texts wrong.
    static bool remeasures(const QEvent* event);
    // What decides how the style measures a widget's texts besides the text itself: the style, and the style
    // sheets of the program, of the widget and of the windows around it, whose rules pick widgets by class
    // and name.
    static QString describeLook(const QWidget* widget, const QStyle* style);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        QString text;
        // What the widget's style makes of its cells, told by lookOf().
        int look = -1;
        int font = -1;
        qint64 icon = 0;
        QSize decorationSize;
        QSize wrapSize;
        int features = 0;
        int state = 0;
        int checkState = 0;
        int decorationPosition = 0;
        int displayAlignment = 0;
        int decorationAlignment = 0;
        int elideMode = 0;
        int direction = 0;
        int position = 0;
        // Told once from the fields above: every cell's key is looked up several times a paint.
        size_t hash = 0;

        bool operator==(const Key& other) const;
        void rehash();
    };
    friend size_t qHash(const Key& key, size_t seed);
    Key keyOf(const QStyleOptionViewItem& option, const QWidget* widget, const QStyle* style) const;

    // A cell as painted on a table's screen: its measure's key, and what else its painting reads.
    struct CellKey {
        Key key;
        QSize size;
        qint64 palette = 0;
        int colorGroup = 0;
        int backgroundStyle = 0;
        QRgb background = 0;
        // The table's own background under the cell.
        QRgb underlay = 0;
        int dpr = 1;
        int hints = 0;
        int layoutDirection = 0;

        bool operator==(const CellKey& other) const;
    };
    friend size_t qHash(const CellKey& key, size_t seed);
    // The key of a cell painted on its table's screen, when its painting can be remembered: a table's cell
    // painted as its table paints it, on what the table fills its background with.
    bool cellKeyOf(const QPainter* painter, const QStyleOptionViewItem& option, const QWidget* widget,
        const QStyle* style, CellKey* key) const;
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, QStyle* style) const;
    // Whether the painter paints the whole of a cell's rectangle on a picture, found on the picture at.
    static bool paintsWhole(const QPainter* painter, const QRect& rect, const QImage** screen, QRect* at);

    // A time as a list shows it in a locale.
    struct TimeKey {
        qint64 day = 0;
        int msecs = 0;
        int spec = 0;
        int offset = 0;
        QLocale locale;

        bool operator==(const TimeKey& other) const;
    };
    friend size_t qHash(const TimeKey& key, size_t seed);
    static QHash<TimeKey, QString>& timeTexts();

    // The program's remembered sizes.
    static QHash<Key, QSize>& sizes();
    // The program's painted cells, bounded by their bytes.
    static QCache<CellKey, QImage>& cells();
    // A cell's text laid out as the style lays it out to measure and paint it, from the top left, and the
    // style's measure of the text alone.
    struct LaidOutText {
        std::shared_ptr<const QTextLayout> layout;
        QSizeF size;
        // How far the text reaches along its line, by which the style aligns it.
        qreal advance = 0;
    };
    // The program's laid-out cell texts, by text and font number.
    static QHash<QPair<QString, int>, LaidOutText>& texts();
    // The text of the cell laid out, when the cell is one line of text the fast road can draw.
    static const LaidOutText* laidOut(const QStyleOptionViewItem& option);

    // What the style adds to a laid-out text's measure in cells of one look (a key without its text): known
    // once two texts of different widths got the same addition, and looked at again now and then. A style
    // whose addition depends on the text is always asked.
    struct Addition {
        QSize added;
        int firstWidth = -1;
        bool known = false;
        bool varies = false;
        int sinceChecked = 0;
    };
    static QHash<Key, Addition>& additions();
    // The style's measure of a cell, from its laid-out text where the style's addition is known.
    QSize measure(const QStyleOptionViewItem& option, const Key& key, QStyle* style) const;
    static int fontNumber(const QFont& font);
    int lookOf(const QWidget* widget, const QStyle* style) const;

    // The widgets this delegate measured for, whose changes it follows.
    mutable QSet<const QObject*> watchedWidgets;
};
