/*
 * Turns the fax device thread's signals into one status button and passes the user's answers back
 * to that thread. The constructor connects the signals, starts the shared thread and builds the
 * row of labels; the slots then switch between message counts, send progress and the receiving
 * animation, and doFaxReady brings the counts back. One dialog, m_confirm, serves both outgoing
 * printouts and incoming calls, told apart by its mode. For a printout, sendFaxFile stores m_file
 * and m_taken, which wait there until the user accepts or rejects.
 */
#include "faxmessagebox.h"

#include "appstyle.h"
#include "faxconfirmdlg.h"
#include "faxendnotice.h"
#include "faxfile.h"
#include "faxthread.h"
#include "messagemodel.h"
#include "ringprompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QStyle>

FaxMessageBox::FaxMessageBox(QWidget* parent)
    : QPushButton(parent)
    , m_thread(FaxThread::instance())
{
    connect(m_thread, &FaxThread::faxRing, this, &FaxMessageBox::doFaxRing);
    connect(m_thread, &FaxThread::faxRecving, this, &FaxMessageBox::doFaxRecv);
    connect(m_thread, &FaxThread::faxSending, this, &FaxMessageBox::doFaxSend);
    connect(m_thread, &FaxThread::findModem, this, &FaxMessageBox::showDeviceState);
    connect(m_thread, &FaxThread::notify, this, &FaxMessageBox::showExtMessage);
    connect(m_thread, &FaxThread::faxReady, this, &FaxMessageBox::doFaxReady);
    connect(m_thread, &FaxThread::faxCallEnded, this, &FaxMessageBox::doCallEnded);
    connect(m_thread, &FaxThread::faxRecvDone, this, &FaxMessageBox::refreshFaxMessageInfo);
    connect(m_thread, &FaxThread::faxSendDone, this, &FaxMessageBox::refreshFaxMessageInfo);
    connect(m_thread, &FaxThread::sFaxMessageChanged, this, &FaxMessageBox::refreshFaxMessageInfo);
    // A fault that changes before the device scan is finished is left alone here, so the loading
    // animation stays until there is a result to show.
    connect(m_thread, &FaxThread::faultChanged, this, [this] {
        if (m_thread->scanFinished())
            showDeviceState(m_thread->modemFound());
    });
    // Comes after the connections: if this call is what starts the thread, its first signals
    // already find their slots.
    m_thread->ensureStarted();
    FaxEndNotice::install();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lMessage"));
    layout->addWidget(m_message);
    layout->addSpacing(2);
    m_loading = new QLabel(this);
    auto* loading = new QMovie(QStringLiteral(":/tellmor/mv/loading.gif"), QByteArray(), m_loading);
    m_loading->setMovie(loading);
    layout->addWidget(m_loading);
    m_deviceIcon = new QLabel(this);
    m_deviceIcon->setScaledContents(true);
    layout->addWidget(m_deviceIcon);
    m_deviceState = new QLabel(this);
    m_deviceState->setObjectName(QStringLiteral("lDeviceState"));
    layout->addWidget(m_deviceState);
    m_received = new QLabel(this);
    m_received->setObjectName(QStringLiteral("lReceived"));
    layout->addWidget(m_received);
    m_trash = new QLabel(this);
    m_trash->setObjectName(QStringLiteral("lTrash"));
    layout->addWidget(m_trash);
    m_sent = new QLabel(this);
    m_sent->setObjectName(QStringLiteral("lSent"));
    layout->addWidget(m_sent);
    m_drafts = new QLabel(this);
    m_drafts->setObjectName(QStringLiteral("lDrafts"));
    layout->addWidget(m_drafts);
    m_progressCaption = new QLabel(this);
    m_progressCaption->setMinimumWidth(40);
    layout->addWidget(m_progressCaption);
    m_progress = new QProgressBar(this);
    layout->addWidget(m_progress);
    layout->addStretch(10);
    m_receiving = new QLabel(this);
    m_receiving->setScaledContents(true);
    auto* receiving = new QMovie(QStringLiteral(":/tellmor/mv/recving.gif"), QByteArray(), m_receiving);
    m_receiving->setMovie(receiving);
    layout->addWidget(m_receiving);
    loading->start();
    receiving->start();

    m_confirm = new FaxConfirmDlg(this);
    m_confirm->hide();
    connect(m_confirm, &QDialog::accepted, this, &FaxMessageBox::faxConfirmed);
    // A printout the user chose not to fax is not kept.
    connect(m_confirm, &QDialog::rejected, this, [this] {
        // Rejecting an incoming call must leave m_file and m_taken alone, since they belong to a
        // printout. For a rejected printout the callback is dropped without being called.
        if (m_confirm->mode() == FaxConfirmDlg::Send) {
            removeScratchPrintout(m_file);
            m_file.clear();
            m_taken = nullptr;
        }
    });
    setMinimumHeight(30);
    setMinimumWidth(600);
    showSendProgress(false);
    showMessageCounts(false);
    // The thread is shared, so its scan may have finished before this button existed. The result
    // is then read directly instead of waiting for a findModem signal.
    if (m_thread->scanFinished())
        showDeviceState(m_thread->modemFound());
    else
        m_loading->show();
    showReceivingAnimation(false);
    if (QStyle* style = ownedStyle(QStringLiteral("Fusion"), this))
        setStyle(style);
}

QString FaxMessageBox::productTitle()
{
    return tr("quarn 无纸传真");
}

void FaxMessageBox::showExtMessage(const QString& text)
{
    m_message->setText(text.trimmed());
}

// Returns before the user has answered; faxConfirmed does the sending. The comparison with m_file
// keeps a file that is handed over twice from being deleted while it still waits to be sent.
void FaxMessageBox::sendFaxFile(const QString& faxNumber, const QString& fileName, std::function<void()> taken)
{
    // A printout still waiting in the dialog is replaced by the newer one, and was never faxed.
    if (m_confirm->isVisible() && m_confirm->mode() == FaxConfirmDlg::Send && m_file != fileName)
        removeScratchPrintout(m_file);
    m_file = fileName;
    m_taken = std::move(taken);
    m_confirm->prepareSend(faxNumber);
    m_confirm->show();
    m_confirm->raise();
    m_confirm->activateWindow();
}

void FaxMessageBox::refreshFaxMessageInfo()
{
    int received = 0, sent = 0, drafts = 0, trash = 0;
    MessageModel::countMessages(received, sent, drafts, trash);
    m_received->setText(tr("已收(%1)  ").arg(received));
    m_sent->setText(tr("已发(%1)  ").arg(sent));
    m_drafts->setText(tr("草稿(%1)  ").arg(drafts));
    m_trash->setText(tr("垃圾箱(%1)  ").arg(trash));
}

// A hidden button leaves the call to the others, and a refused claim ends the matter here without
// opening the dialog.
void FaxMessageBox::doFaxRing(const QString& caller)
{
    if (!isVisible())
        return;
    if (!RingPrompt::claim(m_confirm))
        return;
    m_confirm->prepareReceive(caller);
    m_confirm->show();
    m_confirm->raise();
}

void FaxMessageBox::doFaxRecv()
{
    // The call was taken, here or elsewhere.
    doCallEnded();
    m_message->setText(tr("正在接收传真..."));
    showMessageCounts(false);
    showReceivingAnimation(true);
}

void FaxMessageBox::doFaxSend(int percent)
{
    // Runs again for each progress signal. Repeating the hiding and showing changes nothing, so no
    // record is needed of whether a send has already begun.
    showMessageCounts(false);
    m_progressCaption->setText(tr("发送传真"));
    m_progress->setValue(percent);
    showSendProgress(true);
}

void FaxMessageBox::doFaxReady()
{
    m_message->setText(tr("传真就绪! "));
    showMessageCounts(true);
    showSendProgress(false);
    showReceivingAnimation(false);
}

// A fault outweighs found: with found true and a fault text present, the warning icon and that
// text appear. With no device and no fault, the label falls back to the "not found" text followed
// by the product title.
void FaxMessageBox::showDeviceState(bool found)
{
    m_loading->hide();
    m_deviceIcon->setMaximumWidth(20);
    // A fax server that fails is no device at hand: the label says what the status says of it.
    const QString fault = m_thread->deviceFault();
    if (found && fault.isEmpty()) {
        showMessageCounts(true);
        m_deviceIcon->setPixmap(QPixmap(QStringLiteral(":/tellmor/images/connect.png")));
        m_deviceState->setText(tr("设备可用"));
        m_deviceState->setStyleSheet(QStringLiteral("color: rgb(0, 160, 0);"));
    } else {
        m_deviceIcon->setPixmap(QPixmap(QStringLiteral(":/tellmor/images/warning.png")));
        m_deviceState->setText(fault.isEmpty() ? tr("未找到设备") + QLatin1Char(' ') + productTitle() : fault);
        m_deviceState->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    }
}

// Runs when the dialog is accepted in either mode. For a call, the thread is asked to receive if
// okPressed is true. A printout is handed on either way; okPressed merely selects the last
// argument, 1 or 2.
void FaxMessageBox::faxConfirmed()
{
    const QString number = m_confirm->leFaxNum->text();
    if (m_confirm->mode() == FaxConfirmDlg::Receive) {
        if (m_confirm->okPressed())
            m_thread->requestReceive();
        return;
    }
    if (m_confirm->mode() != FaxConfirmDlg::Send)
        return;
    m_thread->sendFaxFile(number, m_file, m_confirm->okPressed() ? 1 : 2);
    // m_taken is emptied before the call, so the callback runs once at most, and a new printout
    // handed over from inside it can store its own callback without losing it.
    if (const std::function<void()> taken = std::exchange(m_taken, nullptr))
        taken();
}

// hide emits neither accepted nor rejected, so the end of a call runs no answer handler. A dialog
// asking about a printout stays open.
void FaxMessageBox::doCallEnded()
{
    if (m_confirm->isVisible() && m_confirm->mode() == FaxConfirmDlg::Receive)
        m_confirm->hide();
}

void FaxMessageBox::showMessageCounts(bool show)
{
    for (QLabel* l : { m_received, m_trash, m_sent, m_drafts })
        l->setVisible(show);
    // Counting again on each showing picks up what changed in the store while the labels were
    // hidden.
    if (show)
        refreshFaxMessageInfo();
}

void FaxMessageBox::showSendProgress(bool show)
{
    m_progressCaption->setVisible(show);
    m_progress->setVisible(show);
}

void FaxMessageBox::showReceivingAnimation(bool show)
{
    m_receiving->setVisible(show);
}
