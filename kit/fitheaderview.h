#pragma once

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QSize>

class QTableView;

// A header whose sections' sizes from their captions are remembered. Fitting a list's columns measures
// every caption again although captions seldom change; the answer is the header's own, remembered under
// everything that measure reads, so a fitted width is the plain header's. The memory is the program's: a
// window opened again measures only the captions it has not shown before.
class FitHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit FitHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Forgets every remembered size; the next measures ask the style again.
    static void forgetSizes();

    // Makes a fitting header the table's header of that orientation, keeping the settings of the one it
    // replaces.
    static void install(QTableView* view, Qt::Orientation orientation = Qt::Horizontal);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool event(QEvent* event) override;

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

    // The program's remembered sizes.
    static QHash<Key, QSize>& sizes();
    // The number of the header's look, told once until the header moves or its style changes: a header
    // of many rows measures each of them.
    int lookNumber() const;
    mutable int knownLook = -1;
};
