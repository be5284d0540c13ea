/*
 * Edits one template file as plain text: openFile() loads it, check() runs the engine's template
 * check and fills the error list, and save() checks and then writes. Errors do not keep a template
 * from being saved; they are counted in the status bar. The document's modified flag ties the
 * parts together: loading and saving clear it, and closing asks about saving while it is set.
 */
#include "reportdesigner.h"

#include "leaveagreed.h"
#include "reportengine.h"
#include "xquestiondlg.h"

#include <QCloseEvent>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>

ReportDesigner::ReportDesigner(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    lwErrors->hide();
    connect(actionSave, &QAction::triggered, this, &ReportDesigner::save);
    connect(actionCheck, &QAction::triggered, this, &ReportDesigner::check);
    connect(actionClose, &QAction::triggered, this, &QWidget::close);
    connect(lwErrors, &QListWidget::itemActivated, this, &ReportDesigner::goToError);
    connect(lwErrors, &QListWidget::itemClicked, this, &ReportDesigner::goToError);
}

bool ReportDesigner::openFile(const QString& file)
{
    path = file;
    setWindowTitle(tr("报表模板编辑 - %1").arg(file));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        statusbar->showMessage(tr("无法读取文件 %1").arg(file));
        return false;
    }
    editor->setPlainText(QString::fromUtf8(in.readAll()));
    editor->document()->setModified(false);
    return true;
}

bool ReportDesigner::check()
{
    const QStringList errors = ReportEngine::checkTemplate(editor->toPlainText());
    lwErrors->clear();
    lwErrors->addItems(errors);
    lwErrors->setVisible(!errors.isEmpty());
    statusbar->showMessage(errors.isEmpty() ? tr("模板格式正确") : tr("模板有 %1 处错误").arg(errors.size()));
    return errors.isEmpty();
}

bool ReportDesigner::save()
{
    if (path.isEmpty()) {
        statusbar->showMessage(tr("没有模板文件"));
        return false;
    }
    const bool valid = check();
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
    // write leaves the old template as it was.
    QSaveFile out(path);
    const QByteArray bytes = editor->toPlainText().toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        statusbar->showMessage(tr("无法写入文件 %1").arg(path));
        return false;
    }
    editor->document()->setModified(false);
    statusbar->showMessage(valid ? tr("已保存") : tr("已保存，但模板有 %1 处错误").arg(lwErrors->count()));
    return true;
}

// Reads the line from the start of the message: "第12行: ..." gives 12, and the block looked up is
// number 11, counted from 0. A message without such a start, or a line past the end, leaves the
// cursor alone.
void ReportDesigner::goToError(QListWidgetItem* item)
{
    static const QRegularExpression lineNumber(QStringLiteral("^第(\\d+)行"));
    const QRegularExpressionMatch m = lineNumber.match(item->text());
    if (!m.hasMatch())
        return;
    const QTextBlock block = editor->document()->findBlockByLineNumber(m.captured(1).toInt() - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    editor->setTextCursor(cursor);
    editor->setFocus();
}

void ReportDesigner::closeEvent(QCloseEvent* event)
{
    if (closeAgreed || !editor->document()->isModified()) {
        event->accept();
        return;
    }
    // Asked once the close is done, then closed again: a question's own loop inside the close's delivery lets
    // the window go while the close still goes on to it.
    event->ignore();
    XQuestionDlg::askLater(this, tr("模板已修改，是否保存?"), [this](bool yes) {
        if (yes && !save())
            return;
        // After a no the text is still modified, so the flag is what lets the second close
        // through.
        leaveOnceAgreed(this, closeAgreed, [this] { close(); });
    });
}
