/*
 * Shows a failed script run in two sizes: a small dialog with the message, and a larger one once
 * the script group is opened. The constructor stores the small size through LocalSetting, and
 * showMore reads it back when the group closes.
 */
#include "scriptdebugdlg.h"
#include "localsetting.h"
#include "ui_scriptdebugdlg.h"

#include <QApplication>
#include <QClipboard>

ScriptDebugDlg::ScriptDebugDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ScriptDebugDlg)
{
    ui->setupUi(this);
    // Hidden before sizeHint() is taken, so that the hint leaves the group out and the size saved
    // below is the small one that showMore returns to.
    ui->gbMore->hide();
    connect(ui->tbMore, &QToolButton::clicked, this, &ScriptDebugDlg::showMore);
    connect(ui->tbCopy, &QToolButton::clicked, this, &ScriptDebugDlg::copy);
    resize(sizeHint());
    LocalSetting::saveSize(this);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

ScriptDebugDlg::~ScriptDebugDlg()
{
    delete ui;
}

void ScriptDebugDlg::setMessage(const QString& message)
{
    ui->leInfo->setText(message);
}

void ScriptDebugDlg::setScript(const QString& script)
{
    ui->pteScript->setPlainText(script);
}

QString ScriptDebugDlg::message() const
{
    return ui->leInfo->text();
}

QString ScriptDebugDlg::script() const
{
    return ui->pteScript->toPlainText();
}

void ScriptDebugDlg::showMore(bool more)
{
    if (more) {
        ui->gbMore->show();
        return;
    }
    ui->gbMore->hide();
    // The layout drops the hidden group's height first, or the stored size would be clamped to it.
    layout()->activate();
    LocalSetting::restoreSize(this);
}

void ScriptDebugDlg::copy()
{
    ui->pteScript->selectAll();
    // Also an empty script replaces what the clipboard held.
    QApplication::clipboard()->setText(ui->pteScript->toPlainText());
}
