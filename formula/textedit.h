#pragma once

#include <QMainWindow>
#include <QTextCharFormat>

class QAction;
class QComboBox;
class QFontComboBox;
class QPrinter;
class QPushButton;
class QTextEdit;

// A rich-text editor window for one note. The owner sets the HTML, shows the window and stores
// toHtml() when the window's save button emits sSave(); the window never touches the database.
class TextEdit : public QMainWindow {
    Q_OBJECT
public:
    explicit TextEdit(QWidget* parent = nullptr);
    ~TextEdit() override;

    void setHtml(const QString& html);
    QString toHtml() const;

    QTextEdit* editArea() const { return editor; }
    QPushButton* saveToOwnerButton() const { return saveButton; }
    QString currentFileName() const { return currentFile; }
    bool loadFile(const QString& fileName);
    // Called by the owner from its sSave() handler when storing failed: the window stays open
    // with what was typed instead of hiding.
    void keepOpen() { m_keepOpen = true; }

signals:
    void sSave();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void fileNew();
    void fileOpen();
    bool fileSave();
    bool fileSaveAs();
    void filePrint();
    void filePrintPreview();
    void filePrintPdf();
    void textBold();
    void textUnderline();
    void textItalic();
    void textFamily(const QString& f);
    void textSize(const QString& p);
    void textStyle(int styleIndex);
    void textColor();
    void textAlign(QAction* a);
    void currentCharFormatChanged(const QTextCharFormat& format);
    void cursorPositionChanged();
    void clipboardDataChanged();
    void about();
    void printPreview(QPrinter* printer);
    void saveToDb();

private:
    // The user has answered the question about closing: the close asked again now goes through.
    bool closeAgreed = false;
    // The question about closing is waiting to be asked.
    bool closeAsked = false;
    bool m_keepOpen = false;
    void createFileActions();
    void createEditActions();
    void createFormatActions();
    bool askSaveChanges();
    void applyCharFormat(const QTextCharFormat& format);
    void showFontState(const QFont& f);
    void showColorState(const QColor& c);
    void showAlignmentState(Qt::Alignment a);

    QAction* saveAction = nullptr;
    QAction* boldAction = nullptr;
    QAction* underlineAction = nullptr;
    QAction* italicAction = nullptr;
    QAction* colorAction = nullptr;
    QAction* alignLeftAction = nullptr;
    QAction* alignCenterAction = nullptr;
    QAction* alignRightAction = nullptr;
    QAction* justifyAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QComboBox* styleBox = nullptr;
    QFontComboBox* fontBox = nullptr;
    QComboBox* comboSize = nullptr;
    QString currentFile;
    QTextEdit* editor = nullptr;
    QPushButton* saveButton = nullptr;
};
