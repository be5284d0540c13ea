/*
 * Builds the box in which a formula is written and feeds it text from wizards. The menu's output
 * wizards stay open beside the editor and deliver their text by signal, while its command wizards
 * block and hand theirs over once accepted; both routes end in insertCmd, which also makes sure
 * the variable header stands on top. Quick generation goes its own way and replaces the whole
 * text. The modified state lives in the editor's document, and its changes are passed on as
 * codeModified.
 */
#include "codeeditor.h"
#include "outhelpaddon.h"
#include "outhelpbasic.h"
#include "outhelpechelon.h"
#include "outhelpglass.h"
#include "outhelpifask.h"
#include "outhelpinput.h"
#include "outhelpmultiselect.h"
#include "outhelpprocess.h"
#include "outhelpproxmatter.h"
#include "outhelpquic.h"
#include "outhelprectangle.h"
#include "veleditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

CodeEditor::CodeEditor(QWidget* parent)
    : QGroupBox(parent)
{
    auto* tip = new QLabel(tr("使用公式助手会提高您编辑公式的速度和准确率"), this);
    quick = new QPushButton(tr("快速生成"), this);
    assistant = new QPushButton(tr("公式助手"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(tip);
    row->addStretch(1);
    row->addWidget(quick);
    row->addWidget(assistant);
    textEditor = new VelEditor(this);
    auto* layout = new QVBoxLayout;
    layout->addLayout(row);
    layout->addWidget(textEditor);
    setLayout(layout);
    setMinimumWidth(800);

    auto* menu = new QMenu(this);
    // Pairs each menu caption with the slot it triggers; the menu shows them in this order.
    const struct {
        const char* caption;
        void (CodeEditor::*slot)();
    } entries[] = {
        { "输出型材", &CodeEditor::proximateMatterOut },
        { "输出配件", &CodeEditor::addonOut },
        { "输出玻璃", &CodeEditor::glassOut },
        { "输出梯形", &CodeEditor::echelonOut },
        { "输出长方形", &CodeEditor::rectangleOut },
        { "万能输出", &CodeEditor::basicOut },
        { "弹出多项选择框", &CodeEditor::multiSelect },
        { "询问判断", &CodeEditor::ifAsk },
        { "临时输入", &CodeEditor::input },
        { "设置加工环节", &CodeEditor::configProcess },
    };
    for (const auto& entry : entries) {
        QAction* action = menu->addAction(tr(entry.caption));
        connect(action, &QAction::triggered, this, entry.slot);
    }
    assistant->setMenu(menu);
    connect(quick, &QPushButton::clicked, this, &CodeEditor::quickOut);
    // Emitted only when the modified flag flips, not on each keystroke.
    connect(textEditor->document(), &QTextDocument::modificationChanged, this, &CodeEditor::codeModified);
}

void CodeEditor::setText(const QString& text)
{
    // Loading this way drops the undo history and leaves the document unmodified, unlike the
    // cursor edits below.
    textEditor->setPlainText(text);
}

QString CodeEditor::text() const
{
    return textEditor->toPlainText();
}

bool CodeEditor::isModified() const
{
    return textEditor->document()->isModified();
}

void CodeEditor::setModified(bool modified)
{
    textEditor->document()->setModified(modified);
}

void CodeEditor::setReadOnly(bool readOnly)
{
    textEditor->setReadOnly(readOnly);
}

// Wizard has to derive from OutHelpParent, whose cmdDone signal carries the finished text.
template <typename Wizard> void CodeEditor::openOutputWizard()
{
    // Not modal: the user keeps writing while it is open; it deletes itself when it closes.
    auto* wizard = new Wizard(this);
    connect(wizard, &OutHelpParent::cmdDone, this, &CodeEditor::insertCmd);
    wizard->show();
}

template <typename Wizard> void CodeEditor::runCommandWizard()
{
    Wizard wizard(this);
    // The wizard lives on the stack, so its command is read before it goes out of scope;
    // cancelling leaves the text untouched.
    if (wizard.exec() == QDialog::Accepted)
        insertCmd(wizard.command());
}

void CodeEditor::basicOut()
{
    openOutputWizard<OutHelpBasic>();
}

void CodeEditor::glassOut()
{
    openOutputWizard<OutHelpGlass>();
}

void CodeEditor::addonOut()
{
    openOutputWizard<OutHelpAddon>();
}

void CodeEditor::proximateMatterOut()
{
    openOutputWizard<OutHelpProxMatter>();
}

void CodeEditor::echelonOut()
{
    openOutputWizard<OutHelpEchelon>();
}

void CodeEditor::rectangleOut()
{
    openOutputWizard<OutHelpRectangle>();
}

void CodeEditor::quickOut()
{
    OutHelpQuic wizard(this);
    if (wizard.exec() != QDialog::Accepted)
        return;
    // Through the cursor, so the document stays modified (and undoable) and the editor asks to save.
    QTextCursor cursor(textEditor->document());
    // With everything selected, the insertion replaces the old formula, and one undo brings it
    // back.
    cursor.select(QTextCursor::Document);
    cursor.insertText(wizard.formula());
}

void CodeEditor::ifAsk()
{
    runCommandWizard<OutHelpIfAsk>();
}

void CodeEditor::input()
{
    runCommandWizard<OutHelpInput>();
}

void CodeEditor::multiSelect()
{
    runCommandWizard<OutHelpMultiSelect>();
}

void CodeEditor::configProcess()
{
    runCommandWizard<OutHelpProcess>();
}

void CodeEditor::insertCmd(const QString& cmd)
{
    // Goes in before the header: insertHeader moves the cursor to the start, and the command
    // belongs where the user left it. Selected text is replaced.
    textEditor->textCursor().insertText(cmd);
    insertHeader();
}

void CodeEditor::insertHeader()
{
    const QString text = textEditor->toPlainText();
    // The first header line, matched anywhere with its exact spacing, marks the header as present,
    // so repeated commands add it once.
    if (text.contains(tr("h = 门洞高")))
        return;
    // Through the cursor, so the document stays modified (and undoable) and the editor asks to save.
    QTextCursor cursor(textEditor->document());
    cursor.select(QTextCursor::Document);
    // The text was copied above, before this replaces the document; an empty formula becomes the
    // three header lines alone.
    cursor.insertText(tr("h = 门洞高；\nw = 门洞宽；\nc = 门扇数；\n") + text);
    cursor.movePosition(QTextCursor::Start);
    textEditor->setTextCursor(cursor);
}
