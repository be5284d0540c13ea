/*
 * Draws a message's state cell as a progress bar while the state text carries a percentage, and
 * gives that cell a tip with the uncut caption. Painting and tips both ask progressOf() first, so
 * the tip belongs to the same cells as the bar; other cells and events go to the base class.
 * Nothing is kept between calls: the text is parsed anew at each paint.
 */
#include "messagedelegate.h"

#include "messagemodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyleOptionProgressBar>
#include <QToolTip>

MessageDelegate::MessageDelegate(QObject* parent)
    : LineItemDelegate(parent)
{
}

bool MessageDelegate::progressOf(const QString& state, QString* caption, int* value)
{
    const QStringList parts = state.split(QLatin1Char('~'));
    // Exactly one "~" makes a progress text: "Dialing~40" gives the caption "Dialing" and 40,
    // while "Done" or "a~b~5" is refused with the outputs untouched.
    if (parts.size() != 2)
        return false;
    bool ok = false;
    const int v = parts.at(1).toInt(&ok, 10);
    // A percent that is no number counts as 0, so "Dialing~" still shows an empty bar;
    // "Dialing~-1" is refused below.
    const int progress = ok ? v : 0;
    if (progress < 0)
        return false;
    *caption = parts.at(0);
    *value = progress;
    return true;
}

void MessageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QString caption;
    int value = 0;
    if (index.column() != MessageModel::StateColumn || !progressOf(index.data().toString(), &caption, &value)) {
        LineItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionProgressBar bar;
    // A bar without the horizontal state is drawn upright, its text turned out of the cell.
    bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    bar.direction = option.direction;
    bar.rect = option.rect.adjusted(2, 5, -2, -5);
    bar.fontMetrics = option.fontMetrics;
    bar.palette = option.palette;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = qBound(0, value, 100);
    // What the server says of a job on its way is wider than the cell: it shows from its start, whole in the
    // cell's tip.
    bar.text = option.fontMetrics.elidedText(caption, Qt::ElideRight, bar.rect.width() - 4);
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    // The base class's paint was skipped for this cell, so the focus mark has to be drawn here.
    drawFocus(painter, option, option.rect.adjusted(0, 0, -1, -1));
}

bool MessageDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QString caption;
    int value = 0;
    if (event->type() != QEvent::ToolTip || index.column() != MessageModel::StateColumn
        || !progressOf(index.data().toString(), &caption, &value))
        return QItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), caption, view, option.rect);
    return true;
}
