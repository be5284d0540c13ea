#include "codeeditor.h"
#include "veleditor.h"
#include "xinfodlg.h"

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
    connect(textEditor->document(), &QTextDocument::modificationChanged, this, &CodeEditor::codeModified);
}

void CodeEditor::setText(const QString& text)
{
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

void CodeEditor::missingWizard(const QString& what)
{
    XInfoDlg::information(this, tr("提示"), tr("本机尚未安装“%1”向导。").arg(what));
}

void CodeEditor::basicOut()
{
    missingWizard(tr("万能输出"));
}

void CodeEditor::glassOut()
{
    missingWizard(tr("输出玻璃"));
}

void CodeEditor::addonOut()
{
    missingWizard(tr("输出配件"));
}

void CodeEditor::proximateMatterOut()
{
    missingWizard(tr("输出型材"));
}

void CodeEditor::echelonOut()
{
    missingWizard(tr("输出梯形"));
}

void CodeEditor::rectangleOut()
{
    missingWizard(tr("输出长方形"));
}

void CodeEditor::quickOut()
{
    missingWizard(tr("快速生成"));
}

void CodeEditor::ifAsk()
{
    missingWizard(tr("询问判断"));
}

void CodeEditor::input()
{
    missingWizard(tr("临时输入"));
}

void CodeEditor::multiSelect()
{
    missingWizard(tr("弹出多项选择框"));
}

void CodeEditor::configProcess()
{
    missingWizard(tr("设置加工环节"));
}

void CodeEditor::insertCmd(const QString& cmd)
{
    textEditor->textCursor().insertText(cmd);
    insertHeader();
}

void CodeEditor::insertHeader()
{
    const QString text = textEditor->toPlainText();
    if (text.contains(tr("h = 门洞高")))
        return;
    // Through the cursor, so the document stays modified (and undoable) and the editor asks to save.
    QTextCursor cursor(textEditor->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(tr("h = 门洞高；\nw = 门洞宽；\nc = 门扇数；\n") + text);
    cursor.movePosition(QTextCursor::Start);
    textEditor->setTextCursor(cursor);
}
