/*
 * Builds a floating dock with two code boxes and a row of buttons for editing a design's formulas.
 * It neither runs nor stores a formula itself: the run and save buttons raise signals, and the
 * text is taken out through script and scriptExt. A close with a modified basic formula is refused
 * at first, the question follows, and closeAgreed lets the repeated close through.
 */
#include "formulaeditor.h"
#include "assistant.h"
#include "codeeditor.h"
#include "formulahelp.h"
#include "leaveagreed.h"
#include "programdir.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

FormulaEditor::FormulaEditor(QWidget* parent)
    : QDockWidget(parent)
{
    setObjectName(QStringLiteral("FormulaEditor"));
    auto* splitter = new QSplitter;
    basic = new CodeEditor;
    basic->setTitle(tr("计算公式[*]"));
    extended = new CodeEditor;
    extended->setTitle(tr("扩展公式(格条计算)"));
    extended->hide();
    splitter->addWidget(basic);
    splitter->addWidget(extended);

    auto makeButton = [this](const QString& text, const char* objectName) {
        auto* button = new QToolButton;
        button->setText(text);
        button->setObjectName(QString::fromLatin1(objectName));
        return button;
    };
    tbClose = makeButton(tr("关闭(&C)"), "tbClose");
    tbSave = makeButton(tr("保存(&S)"), "tbSave");
    tbRun = makeButton(tr("运行(&R)"), "tbRun");
    tbExport = makeButton(tr("导出(&E)"), "tbExport");
    tbImport = makeButton(tr("导入(&I)"), "tbImport");
    tbHelp = makeButton(tr("公式说明(&H)"), "tbHelp");
    tbExample = makeButton(tr("公式示例(&E)"), "tbExample");

    auto* row = new QHBoxLayout;
    row->addWidget(tbImport);
    row->addWidget(tbExport);
    row->addStretch(1);
    row->addWidget(tbHelp);
    row->addWidget(tbExample);
    row->addSpacing(100);
    row->addWidget(tbRun);
    row->addWidget(tbSave);
    row->addWidget(tbClose);
    auto* layout = new QVBoxLayout;
    layout->addWidget(splitter);
    layout->addLayout(row);
    auto* content = new QWidget;
    // The layout hands the splitter and the buttons to content as children, and setWidget gives
    // content to the dock, so nothing created here needs deleting by hand.
    content->setLayout(layout);
    setWidget(content);
    setFloating(true);

    // Run and save connect a signal to a signal: a click goes straight out to whoever listens.
    connect(tbRun, &QToolButton::clicked, this, &FormulaEditor::runScript);
    connect(tbSave, &QToolButton::clicked, this, &FormulaEditor::saveScript);
    connect(tbClose, &QToolButton::clicked, this, &QDockWidget::close);
    connect(tbExport, &QToolButton::clicked, this, &FormulaEditor::doExportScript);
    connect(tbImport, &QToolButton::clicked, this, &FormulaEditor::doImportScript);
    connect(tbHelp, &QToolButton::clicked, this, &FormulaEditor::formulaWizard);
    connect(tbExample, &QToolButton::clicked, this, &FormulaEditor::showExample);
    connect(basic, &CodeEditor::codeModified, this, &QWidget::setWindowModified);

    setFloating(true);
    resize(600, 400);
    setWindowTitle(tr("公式编辑器"));
    tbExport->setEnabled(false);
    tbImport->setEnabled(false);
}

void FormulaEditor::setScript(const QString& script)
{
    basic->setText(script);
}

void FormulaEditor::setScriptExt(const QString& script)
{
    extended->setText(script);
}

QString FormulaEditor::script() const
{
    return basic->text();
}

QString FormulaEditor::scriptExt() const
{
    return extended->text();
}

void FormulaEditor::hideRunButton()
{
    tbRun->hide();
}

// Blocks saving but not typing or running. allowEditing sets the same save button, so the later
// call wins: setReadOnly(true) followed by allowEditing(true) leaves saving enabled.
void FormulaEditor::setReadOnly(bool readOnly)
{
    tbSave->setEnabled(!readOnly);
}

void FormulaEditor::allowEditing(bool allowed)
{
    basic->setEnabled(allowed);
    tbSave->setEnabled(allowed);
}

// False means either that nothing was modified or that the user said no. The caller does the
// saving, as no signal is emitted here.
bool FormulaEditor::maybeSave()
{
    if (!basic->isModified())
        return false;
    XQuestionDlg dlg(tr("公式已经被修改，是否保存"), this);
    return dlg.ask();
}

void FormulaEditor::closeEvent(QCloseEvent* event)
{
    if (closeAgreed || !basic->isModified()) {
        QDockWidget::closeEvent(event);
        return;
    }
    // Asked once the close is done, then closed again: a question's own loop inside the close's delivery lets
    // the dock go while the close still goes on to it.
    event->ignore();
    XQuestionDlg::askLater(this, tr("公式已经被修改，是否保存"), [this](bool yes) {
        if (yes)
            emit saveScript();
        // Reached after a no as well as a yes, so declining to save still closes the dock. After a
        // no the text still counts as modified, and closeAgreed is what gets the second close past
        // the test at the top.
        leaveOnceAgreed(this, closeAgreed, [this] { close(); });
    });
}

void FormulaEditor::formulaWizard()
{
    // One help window for the dock's life, not modal, so the user reads it while writing.
    if (!helpWindow)
        helpWindow = new FormulaHelp(this);
    helpWindow->show();
    helpWindow->raise();
}

void FormulaEditor::showExample()
{
    // The help page that walks through a shipped sample formula line by line.
    Assistant::instance()->showPage(QStringLiteral("formulas.html"));
}

void FormulaEditor::doExportScript()
{
    const QString fileName
        = QFileDialog::getSaveFileName(this, tr("导出公式"), QString(), QStringLiteral("script (*.js )"));
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // A file that already exists is emptied on opening; a cancelled dialog has returned before
    // this point and touches nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMessageBox::information(nullptr, tr("提示！"), tr("导出公式失败"), QMessageBox::Ok);
        return;
    }
    // The basic formula alone is written. UTF-8 matches what doImportScript reads, so Chinese
    // keywords survive the round trip.
    file.write(basic->text().toUtf8());
}

void FormulaEditor::doImportScript()
{
    const QString fileName
        = QFileDialog::getOpenFileName(this, tr("导入公式"), QString(), QStringLiteral("script (*.js )"));
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::information(nullptr, tr("提示！"), tr("导入公式失败"), QMessageBox::Ok);
        return;
    }
    // Replaces the whole basic formula. A cancelled dialog or a file that cannot be opened leaves
    // the present text as it was.
    basic->setText(QString::fromUtf8(file.readAll()));
}
