#pragma once

#include <QPlainTextEdit>

class QAbstractItemModel;
class QCompleter;
class Highlighter;

// The plain-text code editor of formulas and statements: line numbers, the current line
// marked, formula colouring and a word completer (Ctrl+E, or after three typed characters).
class VelEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit VelEditor(QWidget* parent = nullptr);

    int lineNumberAreaWidth() const;
    void lineNumberAreaPaintEvent(QPaintEvent* event);

    void setCompleter(QCompleter* completer);
    QCompleter* completer() const;
    QString textUnderCursor() const;
    // A word list model of the file's lines (trimmed, empty ones skipped), parented to the completer.
    QAbstractItemModel* modelFromFile(const QString& fileName);

    QWidget* lineNumberArea() const { return lineNumbers; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private slots:
    void updateLineNumberAreaWidth(int newBlockCount);
    void highlightCurrentLine();
    void updateLineNumberArea(const QRect& rect, int dy);
    void insertCompletion(const QString& completion);

private:
    QWidget* lineNumbers;
    QCompleter* c = nullptr;
    Highlighter* highlighter;
};
