#pragma once

class QDialog;
class QLabel;
class QTextEdit;
class QPlainTextEdit;

// Message dialogs grow to show their whole text: a text box or word-wrapped label takes the width
// its longest line needs, up to a readable maximum, and the height the wrapped text then needs; the
// dialog grows (never shrinks) to hold it. A text taller than most of the screen scrolls in its box.
namespace MessageFit {
// The widest a message text is laid out before it wraps.
int maxTextWidth();
void fit(QDialog* dialog, QLabel* label);
void fit(QDialog* dialog, QTextEdit* box);
void fit(QDialog* dialog, QPlainTextEdit* box);
}
