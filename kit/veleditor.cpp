/*
 * A text editor with a line number strip at its left and a word completer. The strip is a child
 * widget that hands its painting back to the editor, which knows where the text blocks lie;
 * signals of the text edit keep its width and scroll position in step. Each key press goes first
 * to the text edit and then decides, from the word now at the cursor, whether the completion popup
 * is shown, updated or hidden. A chosen completion comes back through a signal and is inserted as
 * the missing rest of the word.
 */
#include "veleditor.h"
#include "highlighter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>

#include <algorithm>

namespace {
// Typing one of these characters closes the popup. The underscore is among them, so a name
// containing one stops offering words at that point.
const QString& endOfWord()
{
    static const QString chars = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");
    return chars;
}

// Has no knowledge of the text: both its width and its painting come from the editor, its parent,
// which therefore outlives it.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(VelEditor* editor)
        : QWidget(editor)
        , codeEditor(editor)
    {
    }
    QSize sizeHint() const override { return QSize(codeEditor->lineNumberAreaWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override { codeEditor->lineNumberAreaPaintEvent(event); }

private:
    VelEditor* codeEditor;
};
}

VelEditor::VelEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char('9')));
    lineNumbers = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &VelEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &VelEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &VelEditor::highlightCurrentLine);
    // The signals connected above report changes only, so the margin and the line mark are set
    // once by hand.
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();

    auto* completer = new QCompleter(this);
    setCompleter(completer);
    // Without a word list file the completer offers the formula keywords.
    QAbstractItemModel* fromFile = modelFromFile(QStringLiteral(":/resources/wordlist.txt"));
    // The cast holds because modelFromFile creates a string list model in both of its branches.
    // The words are copied out before the model is deleted.
    QStringList words = static_cast<QStringListModel*>(fromFile)->stringList();
    delete fromFile;
    if (words.isEmpty())
        words = Highlighter::formulaKeywords();
    // The completer finds a prefix by binary search in a list declared sorted: it must be sorted so.
    std::sort(words.begin(), words.end(),
        [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    // As the completer's child, the model goes when the completer does.
    completer->setModel(new QStringListModel(words, completer));
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setWrapAround(false);

    QFont font(QStringLiteral("Courier"), 10);
    font.setFixedPitch(true);
    setFont(font);
    highlighter = new Highlighter(document());
}

// Counts the digits of the last line number: 250 lines go 250, 25, 2 and give three digits.
// Measuring with one digit character suits a fixed-pitch font, and an empty document still gets
// one digit.
int VelEditor::lineNumberAreaWidth() const
{
    int digits = 1;
    int max = qMax(1, blockCount());
    while (max >= 10) {
        max /= 10;
        ++digits;
    }
    return 3 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void VelEditor::updateLineNumberAreaWidth(int)
{
    // Reserves the strip's room beside the text; the strip itself is placed over it in
    // resizeEvent.
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void VelEditor::updateLineNumberArea(const QRect& rect, int dy)
{
    // A nonzero dy means the text was scrolled, so the strip's pixels are moved along; otherwise
    // only the strip beside the changed area is repainted.
    if (dy)
        lineNumbers->scroll(0, dy);
    else
        lineNumbers->update(0, rect.y(), lineNumbers->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void VelEditor::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    // The strip is not part of any layout, so it has to be fitted again at each resize.
    lineNumbers->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void VelEditor::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> extraSelections;
    // A read-only editor passes on an empty list, which also removes a mark set earlier.
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(QColor(Qt::gray).lighter(150));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = textCursor();
        // This clears a copy of the cursor: the mark then covers the line at the cursor, and the
        // user's own selection stays.
        selection.cursor.clearSelection();
        extraSelections.append(selection);
    }
    setExtraSelections(extraSelections);
}

// Walks the blocks from the first visible one down to the lower edge of the exposed area, so the
// cost depends on the lines in view and not on the document's length.
void VelEditor::lineNumberAreaPaintEvent(QPaintEvent* event)
{
    QPainter painter(lineNumbers);
    painter.fillRect(event->rect(), Qt::lightGray);
    QTextBlock block = firstVisibleBlock();
    int blockNumber = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= event->rect().bottom()) {
        // Hidden blocks get no number but are still counted, so the numbers after them stay right.
        // Blocks count from 0, the shown lines from 1.
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(Qt::black);
            painter.drawText(
                0, top, lineNumbers->width(), fontMetrics().height(), Qt::AlignRight, QString::number(blockNumber + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++blockNumber;
    }
}

// Accepts null, which turns completion off. The previous completer is disconnected from this
// editor but not deleted; it stays with its owner.
void VelEditor::setCompleter(QCompleter* completer)
{
    if (c)
        c->disconnect(this);
    c = completer;
    if (!c)
        return;
    c->setWidget(this);
    c->setCompletionMode(QCompleter::PopupCompletion);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    connect(c, qOverload<const QString&>(&QCompleter::activated), this, &VelEditor::insertCompletion);
}

QCompleter* VelEditor::completer() const
{
    return c;
}

// A file that cannot be opened gives an empty model, not null, so the caller can use the result
// unchecked.
QAbstractItemModel* VelEditor::modelFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QFile::ReadOnly))
        return new QStringListModel(c);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QStringList words;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty())
            words << line;
    }
    QGuiApplication::restoreOverrideCursor();
    return new QStringListModel(words, c);
}

QString VelEditor::textUnderCursor() const
{
    // Selecting on a copy of the cursor leaves the visible selection alone.
    QTextCursor tc = textCursor();
    tc.select(QTextCursor::WordUnderCursor);
    return tc.selectedText();
}

void VelEditor::insertCompletion(const QString& completion)
{
    // A completer can serve several editors and signals all of them; only the one it is currently
    // attached to inserts.
    if (c->widget() != this)
        return;
    QTextCursor tc = textCursor();
    // For the prefix "sum" and the completion "summary" this is 4, and "mary" is inserted. The
    // typed letters stay, so "SUM" becomes "SUMmary".
    const int extra = completion.length() - c->completionPrefix().length();
    // One step left puts the cursor back inside the typed word, so that the end of word found next
    // is this word's and not the following one's.
    tc.movePosition(QTextCursor::Left);
    tc.movePosition(QTextCursor::EndOfWord);
    tc.insertText(completion.right(extra));
    setTextCursor(tc);
}

void VelEditor::focusInEvent(QFocusEvent* e)
{
    // Claims a shared completer for this editor, so its popup and insertion follow the focus.
    if (c)
        c->setWidget(this);
    QPlainTextEdit::focusInEvent(e);
}

void VelEditor::keyPressEvent(QKeyEvent* e)
{
    if (c && c->popup()->isVisible()) {
        switch (e->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // While the popup is open these keys belong to it: left ignored, they let the
            // completer accept or close instead of changing the text.
            e->ignore();
            return;
        default:
            break;
        }
    }
    // Ctrl+E only asks for completion and is kept from the text edit.
    const bool isShortcut = (e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_E;
    if (!c || !isShortcut)
        QPlainTextEdit::keyPressEvent(e);

    const bool ctrlOrShift = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Pressing Ctrl or Shift alone produces no text and must not close an open popup.
    if (!c || (ctrlOrShift && e->text().isEmpty()))
        return;

    const bool hasModifier = (e->modifiers() != Qt::NoModifier) && !ctrlOrShift;
    const QString completionPrefix = textUnderCursor();
    // The typed character is already in the text here, so the third letter of a word opens the
    // popup: "su" hides it, "sum" goes on. Ctrl+E skips these tests and works with a shorter
    // prefix too.
    if (!isShortcut
        && (hasModifier || e->text().isEmpty() || completionPrefix.length() < 3
            || endOfWord().contains(e->text().right(1)))) {
        c->popup()->hide();
        return;
    }
    // Only a changed prefix filters again and moves the selection to the first match.
    if (completionPrefix != c->completionPrefix()) {
        c->setCompletionPrefix(completionPrefix);
        c->popup()->setCurrentIndex(c->completionModel()->index(0, 0));
    }
    QRect cr = cursorRect();
    // The popup takes its width from this rectangle: the words' width plus the scroll bar, so that
    // the bar does not cover them.
    cr.setWidth(c->popup()->sizeHintForColumn(0) + c->popup()->verticalScrollBar()->sizeHint().width());
    c->complete(cr);
}
