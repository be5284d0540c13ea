/*
 * Asks yes/no questions, either at once through ask() and declined() or after the current event
 * through askLater(). The delayed form lists the question in g_waiting, queues a call on the
 * application object and hands the answer to a callback.
 */
#include "xquestiondlg.h"
#include "ui_xquestiondlg.h"

#include "messagefit.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
struct Waiting {
    QPointer<QWidget> window;
    QString text;
};
// Questions posted and not yet asked.
QList<Waiting> g_waiting;
}

XQuestionDlg::XQuestionDlg(const QString& text, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XQuestionDlg)
{
    ui->setupUi(this);
    connect(ui->pbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pbNo, &QPushButton::clicked, this, &QDialog::reject);
    ui->teInfo->setPlainText(text);
    MessageFit::fit(this, ui->teInfo);
}

XQuestionDlg::XQuestionDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XQuestionDlg)
{
    ui->setupUi(this);
    connect(ui->pbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pbNo, &QPushButton::clicked, this, &QDialog::reject);
    ui->teInfo->setReadOnly(true);
}

XQuestionDlg::~XQuestionDlg()
{
    delete ui;
}

void XQuestionDlg::setText(const QString& text)
{
    ui->teInfo->setPlainText(text);
    MessageFit::fit(this, ui->teInfo);
}

bool XQuestionDlg::ask()
{
    return exec() == QDialog::Accepted;
}

bool XQuestionDlg::declined()
{
    return exec() == QDialog::Rejected;
}

void XQuestionDlg::askLater(QWidget* parent, const QString& text, const std::function<void(bool yes)>& answered)
{
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    // A repeat is dropped together with its callback; only the callback of the question already
    // waiting will run.
    for (const Waiting& waiting : std::as_const(g_waiting))
        if (waiting.window == window && waiting.text == text)
            return;
    g_waiting.append({ window, text });
    // Tracked apart from the window, because the asking widget can be deleted while its window
    // stays open.
    const QPointer<QWidget> asker = parent;
    const bool owned = parent;
    QMetaObject::invokeMethod(
        qApp,
        [window, asker, owned, text, answered] {
            // Removed before the question opens, so the same one can be posted again from then on.
            g_waiting.removeIf(
                [&](const Waiting& waiting) { return waiting.window == window && waiting.text == text; });
            // What the question was about went with a window closed meanwhile.
            if (owned && !asker)
                return;
            XQuestionDlg question(text, window);
            const bool yes = question.ask();
            // The dialog's own loop may have deleted the asker, so it is checked again before the
            // callback, which may use it.
            if (!owned || asker)
                answered(yes);
        },
        Qt::QueuedConnection);
}
