/*
 * Shows modal messages, either at once or after the current event. information() blocks in its own
 * loop, while informationLater() queues a call on the application object and lists the message in
 * g_waiting until that call runs. Both lists of state here are file-wide, shared by every caller.
 */
#include "xinfodlg.h"
#include "ui_xinfodlg.h"

#include "messagefit.h"

#include <QApplication>
#include <QPointer>

namespace {
bool g_beep = true;

struct Waiting {
    QPointer<QWidget> window;
    QString text;
};
// Messages posted and not yet shown.
QList<Waiting> g_waiting;
}

XInfoDlg::XInfoDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XInfoDlg)
{
    ui->setupUi(this);
    ui->cbNotShow->hide();
    connect(ui->pbOk, &QPushButton::clicked, this, &QDialog::accept);
    // Read at construction, so setBeepEnabled() affects only dialogs built after it.
    if (g_beep)
        QApplication::beep();
}

XInfoDlg::~XInfoDlg()
{
    delete ui;
}

void XInfoDlg::setText(const QString& text)
{
    ui->lInfo->setText(text);
    MessageFit::fit(this, ui->lInfo);
}

void XInfoDlg::enableNotShowAgain()
{
    ui->cbNotShow->show();
}

bool XInfoDlg::notShowAgain() const
{
    return ui->cbNotShow->isChecked();
}

void XInfoDlg::information(QWidget* parent, const QString& title, const QString& text)
{
    XInfoDlg dlg(parent);
    dlg.setText(text);
    dlg.setWindowTitle(title);
    dlg.exec();
}

void XInfoDlg::message(const QString& text, QWidget* parent, const QString& title)
{
    information(parent, title, text);
}

void XInfoDlg::informationLater(QWidget* parent, const QString& title, const QString& text)
{
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    for (const Waiting& waiting : std::as_const(g_waiting))
        if (waiting.window == window && waiting.text == text)
            return;
    g_waiting.append({ window, text });
    // A null window inside the queued call could mean no parent or a deleted one; this flag tells
    // them apart.
    const bool owned = window;
    QMetaObject::invokeMethod(
        qApp,
        [window, owned, title, text] {
            // Taken off the list before the dialog opens, so the same message can be posted again
            // while this one is on screen.
            g_waiting.removeIf(
                [&](const Waiting& waiting) { return waiting.window == window && waiting.text == text; });
            // A window gone meanwhile took the field the message would name with it.
            if (owned && !window)
                return;
            information(window, title, text);
        },
        Qt::QueuedConnection);
}

void XInfoDlg::setBeepEnabled(bool on)
{
    g_beep = on;
}
