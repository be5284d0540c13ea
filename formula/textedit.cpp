/*
 * Builds a rich text window around one QTextEdit, with toolbars, file and print commands and a
 * save signal. The constructor makes the actions first, then the editor, and wires the two
 * together. Character format commands build a small format and pass it to applyCharFormat; the
 * editor's signals come back through the show...State methods, which set the controls to match the
 * cursor. The document's modified flag drives the save action, the title mark and the question on
 * closing. There are two ways of saving: fileSave writes currentFile, while saveToDb emits sSave
 * and leaves the storing to the connected slot.
 */
#include "textedit.h"

#include "leaveagreed.h"
#include "numberfield.h"
#include "pdftextlayer.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

#include <limits>

namespace {
const QString iconPath = QStringLiteral(":/images/win");

// The name needs its leading slash, because it is joined straight to iconPath: "/filenew.png"
// gives ":/images/win/filenew.png", a path in the Qt resources.
QIcon icon(const char* file)
{
    return QIcon(iconPath + QLatin1String(file));
}
}

TextEdit::TextEdit(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowFlag(Qt::Window);
    // These must run before the editor is wired up: the connections and the show...State calls
    // below use the action and combo box pointers that are set here.
    createFileActions();
    createEditActions();
    createFormatActions();

    QMenu* helpMenu = menuBar()->addMenu(tr("Help"));
    helpMenu->addAction(tr("About"), this, &TextEdit::about);
    helpMenu->addAction(tr("About &Qt"), qApp, &QApplication::aboutQt);

    editor = new QTextEdit(this);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &TextEdit::currentCharFormatChanged);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &TextEdit::cursorPositionChanged);
    setCentralWidget(editor);
    editor->setFocus();

    // The editor's signals report changes only, so the controls are set by hand once to match the
    // state it starts in.
    showFontState(editor->font());
    showColorState(editor->textColor());
    showAlignmentState(editor->alignment());

    QTextDocument* doc = editor->document();
    connect(doc, &QTextDocument::modificationChanged, saveAction, &QAction::setEnabled);
    connect(doc, &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(doc, &QTextDocument::undoAvailable, undoAction, &QAction::setEnabled);
    connect(doc, &QTextDocument::redoAvailable, redoAction, &QAction::setEnabled);
    // The same holds for the document: its present state is copied once, and the connections above
    // keep it current afterwards.
    setWindowModified(doc->isModified());
    saveAction->setEnabled(doc->isModified());
    undoAction->setEnabled(doc->isUndoAvailable());
    redoAction->setEnabled(doc->isRedoAvailable());

    connect(undoAction, &QAction::triggered, editor, &QTextEdit::undo);
    connect(redoAction, &QAction::triggered, editor, &QTextEdit::redo);
    connect(cutAction, &QAction::triggered, editor, &QTextEdit::cut);
    connect(copyAction, &QAction::triggered, editor, &QTextEdit::copy);
    connect(pasteAction, &QAction::triggered, editor, &QTextEdit::paste);
    // A new editor has no selection, and copyAvailable is emitted only when one appears or goes
    // away.
    cutAction->setEnabled(false);
    copyAction->setEnabled(false);
    connect(editor, &QTextEdit::copyAvailable, cutAction, &QAction::setEnabled);
    connect(editor, &QTextEdit::copyAvailable, copyAction, &QAction::setEnabled);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TextEdit::clipboardDataChanged);

    // "[*]" shows the unsaved mark that the document's modification sets.
    setWindowTitle(tr("文本编辑器[*]"));
    menuBar()->hide();
}

TextEdit::~TextEdit() = default;

// The local pointer is reused from action to action. Only saveAction is kept in a member, because
// the constructor later ties its enabled state to the document's modified flag.
void TextEdit::createFileActions()
{
    QToolBar* tb = addToolBar(tr("File Actions"));
    QMenu* menu = menuBar()->addMenu(tr("&File"));

    QAction* a = new QAction(icon("/filenew.png"), tr("&New"), this);
    a->setShortcut(QKeySequence::New);
    connect(a, &QAction::triggered, this, &TextEdit::fileNew);
    tb->addAction(a);
    menu->addAction(a);

    a = new QAction(icon("/fileopen.png"), tr("&Open..."), this);
    a->setShortcut(QKeySequence::Open);
    connect(a, &QAction::triggered, this, &TextEdit::fileOpen);
    tb->addAction(a);
    menu->addAction(a);
    menu->addSeparator();

    saveAction = new QAction(icon("/filesave.png"), tr("保存(&S)"), this);
    saveAction->setShortcut(QKeySequence::Save);
    connect(saveAction, &QAction::triggered, this, &TextEdit::fileSave);
    saveAction->setEnabled(false);
    tb->addAction(saveAction);
    menu->addAction(saveAction);

    a = new QAction(tr("Save &As..."), this);
    connect(a, &QAction::triggered, this, &TextEdit::fileSaveAs);
    menu->addAction(a);
    menu->addSeparator();

    a = new QAction(icon("/fileprint.png"), tr("&Print..."), this);
    a->setShortcut(QKeySequence::Print);
    connect(a, &QAction::triggered, this, &TextEdit::filePrint);
    tb->addAction(a);
    menu->addAction(a);

    a = new QAction(icon("/fileprint.png"), tr("Print Preview..."), this);
    connect(a, &QAction::triggered, this, &TextEdit::filePrintPreview);
    menu->addAction(a);

    a = new QAction(icon("/exportpdf.png"), tr("&Export PDF..."), this);
    a->setShortcut(Qt::CTRL | Qt::Key_D);
    connect(a, &QAction::triggered, this, &TextEdit::filePrintPdf);
    tb->addAction(a);
    menu->addAction(a);
    menu->addSeparator();

    a = new QAction(tr("&Quit"), this);
    a->setShortcut(Qt::CTRL | Qt::Key_Q);
    connect(a, &QAction::triggered, this, &QWidget::close);
    menu->addAction(a);
    tb->hide();
}

void TextEdit::createEditActions()
{
    QToolBar* tb = addToolBar(tr("Edit Actions"));
    QMenu* menu = menuBar()->addMenu(tr("&Edit"));
    // Each row holds the address of a member pointer, so the loop can create the action and store
    // it where the rest of the class finds it. The row order is also the order on the toolbar and
    // in the menu.
    const struct {
        QAction** field;
        const char* caption;
        const char* file;
        QKeySequence::StandardKey key;
    } rows[] = {
        { &undoAction, "撤销(&U)", "/editundo.png", QKeySequence::Undo },
        { &redoAction, "重做(&R)", "/editredo.png", QKeySequence::Redo },
        { &cutAction, "剪切(&T)", "/editcut.png", QKeySequence::Cut },
        { &copyAction, "复制(&C)", "/editcopy.png", QKeySequence::Copy },
        { &pasteAction, "粘贴(&P)", "/editpaste.png", QKeySequence::Paste },
    };
    for (const auto& row : rows) {
        *row.field = new QAction(icon(row.file), tr(row.caption), this);
        (*row.field)->setShortcut(row.key);
        tb->addAction(*row.field);
        menu->addAction(*row.field);
        // The separator parts undo and redo from the clipboard commands. It goes into the menu
        // only.
        if (row.field == &redoAction)
            menu->addSeparator();
    }
    // mimeData() may return null, so the pointer is tested first. From then on
    // clipboardDataChanged keeps the state up to date.
    const QMimeData* md = QApplication::clipboard()->mimeData();
    pasteAction->setEnabled(md && md->hasText());
}

void TextEdit::createFormatActions()
{
    QToolBar* tb = addToolBar(tr("Format Actions"));
    QMenu* menu = menuBar()->addMenu(tr("F&ormat"));

    boldAction = new QAction(icon("/textbold.png"), tr("加粗(&B)"), this);
    boldAction->setShortcut(Qt::CTRL | Qt::Key_B);
    QFont bold;
    bold.setBold(true);
    boldAction->setFont(bold);
    connect(boldAction, &QAction::triggered, this, &TextEdit::textBold);
    boldAction->setCheckable(true);

    italicAction = new QAction(icon("/textitalic.png"), tr("斜体(&I)"), this);
    italicAction->setShortcut(Qt::CTRL | Qt::Key_I);
    QFont italic;
    italic.setItalic(true);
    italicAction->setFont(italic);
    connect(italicAction, &QAction::triggered, this, &TextEdit::textItalic);
    italicAction->setCheckable(true);

    underlineAction = new QAction(icon("/textunder.png"), tr("下划线(&U)"), this);
    underlineAction->setShortcut(Qt::CTRL | Qt::Key_U);
    QFont underline;
    underline.setUnderline(true);
    underlineAction->setFont(underline);
    connect(underlineAction, &QAction::triggered, this, &TextEdit::textUnderline);
    underlineAction->setCheckable(true);

    for (QAction* a : { boldAction, italicAction, underlineAction }) {
        tb->addAction(a);
        menu->addAction(a);
    }
    menu->addSeparator();

    // An action group is exclusive by default, so checking one alignment unchecks the other three.
    // Its one triggered signal hands the chosen action to textAlign. Actions created with the
    // group as parent join it by themselves.
    auto* group = new QActionGroup(this);
    connect(group, &QActionGroup::triggered, this, &TextEdit::textAlign);
    alignLeftAction = new QAction(icon("/textleft.png"), tr("左对齐(&L)"), group);
    alignLeftAction->setShortcut(Qt::CTRL | Qt::Key_L);
    alignCenterAction = new QAction(icon("/textcenter.png"), tr("居中(&E)"), group);
    alignCenterAction->setShortcut(Qt::CTRL | Qt::Key_E);
    alignRightAction = new QAction(icon("/textright.png"), tr("右对齐(&R)"), group);
    alignRightAction->setShortcut(Qt::CTRL | Qt::Key_R);
    justifyAction = new QAction(icon("/textjustify.png"), tr("两边对齐(&J)"), group);
    justifyAction->setShortcut(Qt::CTRL | Qt::Key_J);
    // The bars below take their order from group->actions(). For right-to-left layouts the actions
    // are therefore taken out and put back as right, centre, left, with justify still last.
    if (QApplication::isRightToLeft()) {
        group->removeAction(alignLeftAction);
        group->removeAction(alignCenterAction);
        group->removeAction(alignRightAction);
        group->removeAction(justifyAction);
        group->addAction(alignRightAction);
        group->addAction(alignCenterAction);
        group->addAction(alignLeftAction);
        group->addAction(justifyAction);
    }
    for (QAction* a : group->actions())
        a->setCheckable(true);
    tb->addActions(group->actions());
    menu->addActions(group->actions());
    menu->addSeparator();

    QPixmap pix(16, 16);
    pix.fill(Qt::black);
    colorAction = new QAction(QIcon(pix), tr("颜色(&C)..."), this);
    connect(colorAction, &QAction::triggered, this, &TextEdit::textColor);
    tb->addAction(colorAction);
    menu->addAction(colorAction);

    QToolBar* second = new QToolBar(this);
    second->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    second->setWindowTitle(tr("Format Actions"));
    // The break starts a new row, so the font controls stand below the format buttons and not
    // beside them.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(second);

    // textStyle switches on the position of these entries, from 0 for "Standard" to 6 for "Ordered
    // List (Alpha upper)". Inserting or reordering one means changing the cases there as well.
    styleBox = new QComboBox(second);
    styleBox->addItems(
        { QStringLiteral("Standard"), QStringLiteral("Bullet List (Disc)"), QStringLiteral("Bullet List (Circle)"),
            QStringLiteral("Bullet List (Square)"), QStringLiteral("Ordered List (Decimal)"),
            QStringLiteral("Ordered List (Alpha lower)"), QStringLiteral("Ordered List (Alpha upper)") });
    connect(styleBox, qOverload<int>(&QComboBox::activated), this, &TextEdit::textStyle);

    fontBox = new QFontComboBox(second);
    second->addWidget(fontBox);
    // textActivated is emitted only when the user picks or enters something. showFontState can
    // therefore set the boxes from code without the format being applied to the text again.
    connect(fontBox, &QComboBox::textActivated, this, &TextEdit::textFamily);

    comboSize = new QComboBox(second);
    comboSize->setObjectName(QStringLiteral("comboSize"));
    second->addWidget(comboSize);
    comboSize->setEditable(true);
    for (int size : QFontDatabase::standardSizes())
        comboSize->addItem(QString::number(size));
    connect(comboSize, &QComboBox::textActivated, this, &TextEdit::textSize);
    comboSize->setCurrentIndex(comboSize->findText(QString::number(QApplication::font().pointSize())));
    styleBox->hide();

    saveButton = new QPushButton(tr("保存(S)"), this);
    QToolBar* third = new QToolBar(this);
    addToolBar(third);
    auto* spacer = new QLabel;
    spacer->setGeometry(0, 0, 100, 20);
    third->addWidget(spacer);
    third->addWidget(saveButton);
    // This button goes to saveToDb and so to the sSave signal, unlike saveAction, which writes a
    // file through fileSave.
    connect(saveButton, &QPushButton::clicked, this, &TextEdit::saveToDb);
}

// Text set from outside counts as unedited. Clearing the flag also disables the save action and
// removes the title's unsaved mark through the constructor's connections.
void TextEdit::setHtml(const QString& html)
{
    editor->setHtml(html);
    editor->document()->setModified(false);
}

QString TextEdit::toHtml() const
{
    return editor->toHtml();
}

// Returns false, with the editor's content untouched, if the file is missing or can't be opened.
// The bytes are first decoded with the character set the HTML declares, or as ISO 8859-1 if it
// declares none.
bool TextEdit::loadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QFile::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    QTextCodec* codec = QTextCodec::codecForHtml(data, QTextCodec::codecForName("ISO 8859-1"));
    const QString str = codec->toUnicode(data);
    // The decoded text serves for the rich text test and the HTML case. Plain text declares no
    // character set, so it is decoded afresh from the raw bytes in the system's local encoding.
    if (Qt::mightBeRichText(str))
        editor->setHtml(str);
    else
        editor->setPlainText(QString::fromLocal8Bit(data));
    return true;
}

// True means that the caller may go on and replace or close the text; only Cancel gives false. No
// question is asked for an unmodified document or for a current file under ":/", since Qt
// resources can't be written.
bool TextEdit::askSaveChanges()
{
    if (!editor->document()->isModified())
        return true;
    if (currentFile.startsWith(QStringLiteral(":/")))
        return true;
    const QMessageBox::StandardButton ret = QMessageBox::warning(this, tr("文本编辑"),
        tr("内容已经被修改，是否保存？\n"), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (ret == QMessageBox::Save) {
        saveToDb();
        return true;
    }
    return ret != QMessageBox::Cancel;
}

// Closing a modified text takes two passes. The first is ignored and queues the question; once
// that is answered with Save or Discard, leaveOnceAgreed is given the closeAgreed flag and the
// call that closes again. A close that arrives with closeAgreed set is accepted at once.
void TextEdit::closeEvent(QCloseEvent* event)
{
    if (closeAgreed || !editor->document()->isModified() || currentFile.startsWith(QStringLiteral(":/"))) {
        event->accept();
        return;
    }
    // Asked once the close is done, then closed again: a question's own loop inside the close's delivery lets
    // the window go while the close still goes on to it.
    event->ignore();
    // While a question is still queued, further close events are ignored without queueing a second
    // one.
    if (closeAsked)
        return;
    closeAsked = true;
    // Passing this as the context object makes Qt drop the queued call if the window is destroyed
    // before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            closeAsked = false;
            if (!askSaveChanges())
                return;
            leaveOnceAgreed(this, closeAgreed, [this] { close(); });
        },
        Qt::QueuedConnection);
}

// Clearing currentFile as well makes the next fileSave ask for a name, so the new text does not
// overwrite the file used before.
void TextEdit::fileNew()
{
    if (askSaveChanges()) {
        editor->clear();
        currentFile.clear();
    }
}

void TextEdit::fileOpen()
{
    const QString fn = QFileDialog::getOpenFileName(
        this, tr("Open File..."), QString(), tr("HTML-Files (*.htm *.html);;All Files (*)"));
    if (!fn.isEmpty())
        loadFile(fn);
}

// The writer is given no format, so it chooses one from the suffix of currentFile. The modified
// flag is cleared only after a successful write, so a failed one leaves the text marked as
// unsaved.
bool TextEdit::fileSave()
{
    if (currentFile.isEmpty())
        return fileSaveAs();
    QTextDocumentWriter writer(currentFile);
    const bool success = writer.write(editor->document());
    if (success)
        editor->document()->setModified(false);
    return success;
}

bool TextEdit::fileSaveAs()
{
    QString fn = QFileDialog::getSaveFileName(
        this, tr("Save as..."), QString(), tr("ODF files (*.odt);;HTML-Files (*.htm *.html);;All Files (*)"));
    if (fn.isEmpty())
        return false;
    // Any other ending gets ".odt" added, so that the writer in fileSave knows the format:
    // "notes.txt" becomes "notes.txt.odt", while "notes.HTM" stays as it is.
    if (!(fn.endsWith(QStringLiteral(".odt"), Qt::CaseInsensitive)
            || fn.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive)
            || fn.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)))
        fn += QStringLiteral(".odt");
    // Must be set before the call, because fileSave comes back to this method as long as
    // currentFile is empty.
    currentFile = fn;
    return fileSave();
}

void TextEdit::filePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    auto* dlg = new QPrintDialog(&printer, this);
    // The choice to print only the selection is offered just when there is one; editor->print then
    // follows the range set in the printer.
    if (editor->textCursor().hasSelection())
        dlg->setOption(QAbstractPrintDialog::PrintSelection);
    dlg->setWindowTitle(tr("Print Document"));
    if (dlg->exec() == QDialog::Accepted)
        editor->print(&printer);
    delete dlg;
}

// The dialog asks for its pages through paintRequested, and printPreview draws the document onto
// the printer it passes. exec() blocks, so the local printer outlives the dialog's use of it.
void TextEdit::filePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TextEdit::printPreview);
    preview.exec();
}

void TextEdit::printPreview(QPrinter* printer)
{
    editor->print(printer);
}

void TextEdit::filePrintPdf()
{
    QString fileName
        = QFileDialog::getSaveFileName(this, QStringLiteral("Export PDF"), QString(), QStringLiteral("*.pdf"));
    if (fileName.isEmpty())
        return;
    // Only a name without a suffix is completed: "order" becomes "order.pdf", but "order.v2"
    // already has the suffix "v2" and is kept.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName.append(QStringLiteral(".pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    editor->document()->print(&printer);
    // Works on the file by its name, so it has to come after print() has written it.
    PdfTextLayer::mendFile(fileName);
}

// A checkable action has already changed its state when triggered arrives, so isChecked() is the
// wanted result. The format holds the weight alone, and merging it leaves family, size and colour
// as they were.
void TextEdit::textBold()
{
    QTextCharFormat fmt;
    fmt.setFontWeight(boldAction->isChecked() ? QFont::Bold : QFont::Normal);
    applyCharFormat(fmt);
}

void TextEdit::textUnderline()
{
    QTextCharFormat fmt;
    fmt.setFontUnderline(underlineAction->isChecked());
    applyCharFormat(fmt);
}

void TextEdit::textItalic()
{
    QTextCharFormat fmt;
    fmt.setFontItalic(italicAction->isChecked());
    applyCharFormat(fmt);
}

void TextEdit::textFamily(const QString& f)
{
    QTextCharFormat fmt;
    fmt.setFontFamilies({ f });
    applyCharFormat(fmt);
}

void TextEdit::textSize(const QString& p)
{
    // A size typed as a word or below a point is refused, saying what the box takes.
    const QDoubleValidator sizes(1, std::numeric_limits<double>::infinity(), 1000);
    double pointSize = 0;
    if (!NumberField::readTyped(this, tr("字号"), p, &pointSize, &sizes))
        return;
    QTextCharFormat fmt;
    fmt.setFontPointSize(pointSize);
    applyCharFormat(fmt);
}

// Index 0 takes the blocks out of their list, and the others make a list in the chosen style.
// Index 1 has no case of its own and keeps the disc set before the switch.
void TextEdit::textStyle(int styleIndex)
{
    QTextCursor cursor = editor->textCursor();
    if (styleIndex == 0) {
        QTextBlockFormat bfmt;
        bfmt.setObjectIndex(-1);
        cursor.mergeBlockFormat(bfmt);
        return;
    }
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    switch (styleIndex) {
    case 2:
        style = QTextListFormat::ListCircle;
        break;
    case 3:
        style = QTextListFormat::ListSquare;
        break;
    case 4:
        style = QTextListFormat::ListDecimal;
        break;
    case 5:
        style = QTextListFormat::ListLowerAlpha;
        break;
    case 6:
        style = QTextListFormat::ListUpperAlpha;
        break;
    default:
        break;
    }
    // Groups the indent change and the new list into one step, so a single undo takes back both.
    cursor.beginEditBlock();
    QTextBlockFormat blockFmt = cursor.blockFormat();
    QTextListFormat listFmt;
    if (cursor.currentList()) {
        listFmt = cursor.currentList()->format();
    } else {
        // The indent moves from the block to the list, one level deeper, so that it isn't counted
        // twice: a block at indent 2 gives a list at indent 3 and a block at 0. A block already in
        // a list takes over that list's format instead, and only the style changes.
        listFmt.setIndent(blockFmt.indent() + 1);
        blockFmt.setIndent(0);
        cursor.setBlockFormat(blockFmt);
    }
    listFmt.setStyle(style);
    cursor.createList(listFmt);
    cursor.endEditBlock();
}

void TextEdit::textColor()
{
    const QColor col = QColorDialog::getColor(editor->textColor(), this);
    // A cancelled dialog returns an invalid colour, and the text keeps the one it has.
    if (!col.isValid())
        return;
    QTextCharFormat fmt;
    fmt.setForeground(col);
    applyCharFormat(fmt);
    showColorState(col);
}

void TextEdit::textAlign(QAction* a)
{
    // AlignAbsolute keeps left and right literal. Without it Qt swaps the two in right-to-left
    // paragraphs.
    if (a == alignLeftAction)
        editor->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    else if (a == alignCenterAction)
        editor->setAlignment(Qt::AlignHCenter);
    else if (a == alignRightAction)
        editor->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (a == justifyAction)
        editor->setAlignment(Qt::AlignJustify);
}

// Text with no colour of its own has an empty brush, whose colour is black, so the swatch shows
// black for it.
void TextEdit::currentCharFormatChanged(const QTextCharFormat& format)
{
    showFontState(format.font());
    showColorState(format.foreground().color());
}

// Alignment belongs to the paragraph, not to the character format, so moving between paragraphs of
// equal font would not be reported by currentCharFormatChanged.
void TextEdit::cursorPositionChanged()
{
    showAlignmentState(editor->alignment());
}

void TextEdit::clipboardDataChanged()
{
    // The test is on plain text, so a clipboard that holds only an image disables the action.
    pasteAction->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

void TextEdit::about()
{
    QMessageBox::about(this, tr("About"), tr("This window shows how rich text is edited with a text document."));
}

// The flag is cleared before the signal, so only a value set while sSave is being handled keeps
// the window open. That needs a direct connection: a queued slot would run after hide().
void TextEdit::saveToDb()
{
    m_keepOpen = false;
    emit sSave();
    if (!m_keepOpen)
        hide();
}

// With no selection the word under the cursor is formatted, so Bold with the cursor inside "door"
// makes the whole word bold. textCursor() returns a copy, so selecting that word does not change
// what the user sees selected. The second merge gives the format to the text typed next.
void TextEdit::applyCharFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    editor->mergeCurrentCharFormat(format);
}

// QFontInfo gives the family really used, which may differ from the one the text asks for. A
// family or size that isn't in its list gives index -1, and the box then shows no entry.
// setChecked does not emit triggered, so the text isn't formatted again from here.
void TextEdit::showFontState(const QFont& f)
{
    fontBox->setCurrentIndex(fontBox->findText(QFontInfo(f).family()));
    comboSize->setCurrentIndex(comboSize->findText(QString::number(f.pointSize())));
    boldAction->setChecked(f.bold());
    italicAction->setChecked(f.italic());
    underlineAction->setChecked(f.underline());
}

void TextEdit::showColorState(const QColor& c)
{
    QPixmap pix(16, 16);
    pix.fill(c);
    colorAction->setIcon(pix);
}

// Each flag is tested by itself, so the AlignAbsolute bit that textAlign adds does not disturb the
// match. Checking one action is enough, as the exclusive group unchecks the previous one.
void TextEdit::showAlignmentState(Qt::Alignment a)
{
    if (a & Qt::AlignLeft)
        alignLeftAction->setChecked(true);
    else if (a & Qt::AlignHCenter)
        alignCenterAction->setChecked(true);
    else if (a & Qt::AlignRight)
        alignRightAction->setChecked(true);
    else if (a & Qt::AlignJustify)
        justifyAction->setChecked(true);
}
