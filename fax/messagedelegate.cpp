#include "messagedelegate.h"

#include "messagemodel.h"

#include <QApplication>
#include <QStyleOptionProgressBar>

MessageDelegate::MessageDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

bool MessageDelegate::progressOf(const QString& state, QString* caption, int* value)
{
    const QStringList parts = state.split(QLatin1Char('~'));
    if (parts.size() != 2)
        return false;
    bool ok = false;
    const int v = parts.at(1).toInt(&ok, 10);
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
        QItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionProgressBar bar;
    bar.state = QStyle::State_Enabled;
    bar.direction = QApplication::layoutDirection();
    bar.rect = option.rect.adjusted(2, 5, -2, -5);
    bar.fontMetrics = QFontMetrics(QApplication::font());
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = value;
    bar.text = caption;
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    drawFocus(painter, option, option.rect.adjusted(0, 0, -1, -1));
}
