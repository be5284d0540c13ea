/*
 * Sizes a dialog around its message by measuring the text first. The two text box overloads lay
 * out a copy of their content and share one fitting step, while the label overload measures with
 * font metrics. Both routes raise minimum sizes and then grow the dialog from its size hint, so
 * the text must be set before the call.
 */
#include "messagefit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>

namespace {
QSize available()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

void grow(QDialog* dialog)
{
    dialog->resize(dialog->size().expandedTo(dialog->sizeHint()));
}

// A box showing the text whole at up to the maximum width, or scrolling when it is taller than most
// of the screen. The text is measured on a copy, laid out like the box lays out its own.
void fitDocument(QDialog* dialog, QAbstractScrollArea* box, QTextDocument* document)
{
    const QMargins margins = box->contentsMargins();
    const int frameWidth = 2 * box->frameWidth() + margins.left() + margins.right();
    const int frameHeight = 2 * box->frameWidth() + margins.top() + margins.bottom();
    // A width of -1 turns wrapping off, so idealWidth() gives the longest line. The height is
    // right only after the second setTextWidth() has wrapped the text at the capped width.
    document->setTextWidth(-1);
    const int width = qMin(int(document->idealWidth()) + 1, MessageFit::maxTextWidth());
    document->setTextWidth(width);
    const int height = int(document->size().height()) + 1;
    const int maxHeight = available().height() * 6 / 10;
    // The scroll bar takes its room from the text, so the box is widened by it; otherwise lines
    // would wrap narrower than measured.
    const int scroll = height > maxHeight ? box->verticalScrollBar()->sizeHint().width() : 0;
    box->setMinimumSize(
        QSize(width + frameWidth + scroll, qMin(height, maxHeight) + frameHeight).expandedTo(box->minimumSize()));
    grow(dialog);
}
}

int MessageFit::maxTextWidth()
{
    // A 600 pixel wide screen gives 480; from 700 pixels up the result stays 560.
    return qMin(560, available().width() * 8 / 10);
}

void MessageFit::fit(QDialog* dialog, QLabel* label)
{
    // Polishing applies the style's font, which the metrics below depend on.
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    int natural = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        natural = qMax(natural, metrics.horizontalAdvance(line));
    const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->margin();
    const int width = qMin(natural + margins + 1, maxTextWidth());
    label->setMinimumWidth(qMax(width, label->minimumWidth()));
    label->setMinimumHeight(label->heightForWidth(label->minimumWidth()));
    grow(dialog);
}

void MessageFit::fit(QDialog* dialog, QTextEdit* box)
{
    box->ensurePolished();
    QTextDocument copy;
    copy.setDefaultFont(box->font());
    copy.setDocumentMargin(box->document()->documentMargin());
    copy.setHtml(box->toHtml());
    fitDocument(dialog, box, &copy);
}

void MessageFit::fit(QDialog* dialog, QPlainTextEdit* box)
{
    box->ensurePolished();
    QTextDocument copy;
    copy.setDefaultFont(box->font());
    copy.setDocumentMargin(box->document()->documentMargin());
    copy.setPlainText(box->toPlainText());
    fitDocument(dialog, box, &copy);
}
