/*
 * Joins the message list, the folder panel, the preview and the status panel into the main fax
 * window and links them to the device thread. User actions go to the list or become requests to
 * the thread, which answers through signals. Those signals are connected only in setupFax, two
 * seconds after construction, so m_thread has to be checked before use until then. The thread
 * records what happens to a fax in the message store, and the window merely refreshes the list to
 * show it.
 */
#include "faxwindow.h"

#include "faxendnotice.h"
#include "faxfile.h"
#include "faxsharemodel.h"
#include "faxstatuspanel.h"
#include "faxthread.h"
#include "faxviewpanel.h"
#include "messagemodel.h"
#include "messageview.h"
#include "modemsetdlg.h"
#include "navimenupanel.h"
#include "notifydlg.h"
#include "phonebookdlg.h"
#include "ringprompt.h"

#include <QDateEdit>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

FaxWindow::FaxWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    // The message table is made where it is missing; where it exists nothing is sent.
    MessageModel::createTable();
    m_view = new MessageView(this);
    m_view->setObjectName(QStringLiteral("messageView"));
    setCentralWidget(m_view);
    // The form's own central widget has just been replaced by the message list; its pointer must
    // not be used after this.
    delete centralwidget;
    m_navi = new NaviMenuPanel(this);
    m_preview = new FaxViewPanel(this);
    m_status = new FaxStatusPanel(this);
    addDockWidget(Qt::LeftDockWidgetArea, m_navi);
    addDockWidget(Qt::RightDockWidgetArea, m_preview);
    addDockWidget(Qt::BottomDockWidgetArea, m_status);
    // Gives both bottom corners to the side docks, so the status panel spans only the width
    // between them.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    m_date = new QDateEdit(this);
    m_date->setCalendarPopup(true);
    m_date->setDate(QDate::currentDate());
    toolBarNavi->insertWidget(aNext, m_date);
    toolBarNavi->insertWidget(aPrev, new QLabel(tr("浏览"), this));
    toolBarApp->setLayoutDirection(Qt::RightToLeft);

    connect(aAbout, &QAction::triggered, this, &FaxWindow::aboutUs);
    connect(aDevInfo, &QAction::triggered, this, &FaxWindow::showDevInfo);
    connect(m_navi->pbInbox, &QPushButton::clicked, this, &FaxWindow::showInbox);
    connect(m_navi->pbOutbox, &QPushButton::clicked, this, &FaxWindow::showOutbox);
    connect(m_navi->pbDraft, &QPushButton::clicked, this, &FaxWindow::showDraft);
    connect(m_navi->pbTrash, &QPushButton::clicked, this, &FaxWindow::showTrash);
    // Connected before the first showInbox below, so a refresh made by that call already reaches
    // the folder panel.
    connect(m_view, &MessageView::refreshed, m_navi, &NaviMenuPanel::refreshMessageInfo);
    connect(aPhoneBook, &QAction::triggered, this, &FaxWindow::showPhoneBook);
    connect(aDevice, &QAction::triggered, this, &FaxWindow::showDeviceSet);
    connect(aExit, &QAction::triggered, this, &QWidget::close);
    connect(aClose, &QAction::triggered, this, &QWidget::close);
    connect(aNewFax, &QAction::triggered, m_view, &MessageView::newFax);
    connect(aDelFax, &QAction::triggered, m_view, &MessageView::delFax);
    connect(aEditFax, &QAction::triggered, m_view, &MessageView::editFax);
    connect(m_view, &MessageView::sPreviewFaxImage, m_preview, &FaxViewPanel::previewFaxImage);
    // The preview panel also has private overloads without arguments, so the one taking a file
    // name has to be picked explicitly.
    connect(m_view, &MessageView::sViewFaxImage, m_preview, qOverload<const QString&>(&FaxViewPanel::viewFaxImage));
    connect(m_view, &MessageView::sBrowseFaxImage, m_preview, qOverload<const QString&>(&FaxViewPanel::browseFaxImage));
    connect(m_view, &MessageView::sNeedShowOutbox, this, &FaxWindow::showOutbox);
    connect(aPrev, &QAction::triggered, this, &FaxWindow::toPrev);
    connect(aNext, &QAction::triggered, this, &FaxWindow::toNext);
    connect(aToday, &QAction::triggered, this, &FaxWindow::today);
    connect(m_date, &QDateEdit::dateChanged, m_view, &MessageView::filterByDate);
    connect(aSearch, &QAction::triggered, m_view, &MessageView::showSearch);
    connect(aSend, &QAction::triggered, this, &FaxWindow::sendFax);
    connect(m_view, &MessageView::sSend, this, &FaxWindow::sendFax);

    showInbox();
    FaxEndNotice::install();
    FaxThread* thread = FaxThread::instance();
    // The thread outlives a window and may have finished its probe already; then the result is
    // shown at once instead of the scanning state.
    if (thread->scanFinished())
        m_navi->showDeviceState(thread->modemFound());
    else
        m_navi->showScanning();
    QTimer::singleShot(2000, this, &FaxWindow::setupFax);
    aBackup->setEnabled(false);
    aRecover->setEnabled(false);
    m_navi->pbInbox->setChecked(true);
    today();
    setWindowTitle(productTitle() + QStringLiteral(" 1.1"));
}

FaxWindow::~FaxWindow()
{
    // Lets go of the modem settings only. The device thread keeps running, and its next start
    // reads the settings again.
    if (m_thread)
        m_thread->release();
}

QString FaxWindow::productTitle()
{
    return tr("quarn 无纸传真");
}

void FaxWindow::setupFax()
{
    // A second run would connect each signal twice, so that one ring or error would be handled
    // twice.
    if (m_thread)
        return;
    m_thread = FaxThread::instance();
    connect(m_thread, &FaxThread::faxRing, this, &FaxWindow::showFaxRing);
    connect(m_thread, &FaxThread::findModem, this, &FaxWindow::showModemStateUi);
    connect(m_thread, &FaxThread::notify, this, &FaxWindow::showFaxState);
    connect(m_thread, &FaxThread::faxSendProgress, this, &FaxWindow::showFaxSendingState);
    connect(m_thread, &FaxThread::faxSendFailed, this, &FaxWindow::showFaxSendFailed);
    connect(m_thread, &FaxThread::faxCallEnded, this, &FaxWindow::hideCallNotice);
    connect(m_thread, &FaxThread::sError, this, &FaxWindow::showFaxError);
    connect(m_thread, &FaxThread::faxRecving, this, &FaxWindow::showFaxRecving);
    // A fault reported while the probe still runs is not shown here, so the panel keeps its
    // scanning state until there is a result.
    connect(m_thread, &FaxThread::faultChanged, this, [this] {
        if (m_thread->scanFinished())
            showModemStateUi(m_thread->modemFound());
    });
    // The boxes follow what the device files.
    connect(m_thread, &FaxThread::faxSendDone, m_view, &MessageView::refresh);
    connect(m_thread, &FaxThread::faxRecvDone, m_view, &MessageView::refresh);
    connect(m_thread, &FaxThread::sFaxMessageChanged, m_view, &MessageView::refresh);
    // Started after the connections are made, so a thread that starts here cannot emit a signal
    // before the window listens.
    m_thread->ensureStarted();
    // A probe that ended before the connections were made sent its findModem signal unheard; its
    // result is read directly instead.
    if (m_thread->scanFinished())
        showModemStateUi(m_thread->modemFound());
}

void FaxWindow::showEvent(QShowEvent* event)
{
    if (m_thread && m_thread->scanFinished())
        showModemStateUi(m_thread->modemFound());
    QMainWindow::showEvent(event);
}

void FaxWindow::showModemStateUi(bool found)
{
    // The plain found or not found state comes first, because a fault text then has to replace it
    // on the panel.
    m_navi->showDeviceState(found);
    // A fax server that fails: the panel says what the status says of it.
    if (const QString fault = m_thread ? m_thread->deviceFault() : QString(); !fault.isEmpty())
        m_navi->showDeviceFault(fault);
    aAuto->setEnabled(found);
}

void FaxWindow::showInbox()
{
    m_view->showInbox();
    aEditFax->setEnabled(false);
}

void FaxWindow::showOutbox()
{
    m_view->showOutbox();
    aEditFax->setEnabled(true);
}

void FaxWindow::showDraft()
{
    m_view->showDraft();
    aEditFax->setEnabled(true);
}

void FaxWindow::showTrash()
{
    m_view->showTrash();
    aEditFax->setEnabled(true);
}

void FaxWindow::today()
{
    m_date->setDate(QDate::currentDate());
    // Setting a date that is already shown emits no dateChanged, so the filter is applied
    // directly. Without this, pressing the button on an unchanged date would leave the list as it
    // was.
    m_view->filterByDate(QDate::currentDate());
}

void FaxWindow::toPrev()
{
    // The change of date filters the list through dateChanged. Month ends are handled by QDate:
    // one day back from 1 May is 30 April.
    m_date->setDate(m_date->date().addDays(-1));
}

void FaxWindow::toNext()
{
    m_date->setDate(m_date->date().addDays(1));
}

void FaxWindow::showPhoneBook()
{
    PhoneBookDlg dlg(this);
    dlg.exec();
}

void FaxWindow::showDeviceSet()
{
    ModemSetDlg dlg(this);
    // Saved settings take effect only through a new start sequence, which closes the open modem
    // first; a cancelled dialog leaves the device untouched.
    if (dlg.exec() == QDialog::Accepted)
        FaxThread::instance()->restart();
}

// Sends the fax of the selected row. A row, a number and a found device are required in that
// order, and the first one lacking ends the attempt with a message. The request is only queued
// here; its outcome arrives later through the thread's signals.
void FaxWindow::sendFax()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid()) {
        QMessageBox::information(this, tr("注意！"), tr("请选择要发送的行"));
        return;
    }
    QAbstractItemModel* model = m_view->model();
    const QString number = model->index(current.row(), MessageModel::FaxNumColumn).data().toString();
    if (number.isEmpty()) {
        QMessageBox::information(this, tr("提示"), tr("传真号码不正确!"));
        return;
    }
    const QString name = model->index(current.row(), MessageModel::FaxFileColumn).data().toString();
    // The row holds a file name. The file is fetched to the fax folder before the name is turned
    // into the path that the thread gets.
    FaxShareModel::fetchToFaxFolder(name);
    const QString path = faxFilePath(name);
    if (!m_thread || !m_thread->modemFound()) {
        QMessageBox::information(this, tr("提示"), tr("传真设备不可用"));
        return;
    }
    // The row's id travels with the request, so that progress and failure are reported under this
    // message.
    m_thread->requestSend(number, path, model->index(current.row(), MessageModel::IdColumn).data().toInt());
}

void FaxWindow::showFaxSendingState(int messageId, int)
{
    // The device thread writes each send's progress and end into its message, in order, whether or not a window
    // is open; the list shows what it wrote.
    if (messageId >= 0)
        m_view->refresh();
}

void FaxWindow::showFaxSendFailed(int messageId, const QString&)
{
    // An id of -1 stands for a printout without a message, so there is no row to bring up to date.
    if (messageId >= 0)
        m_view->refresh();
}

void FaxWindow::hideCallNotice()
{
    // The notice is made at the first ring, so there may be none yet.
    if (m_notify)
        m_notify->hide();
}

void FaxWindow::showFaxState(const QString& text, int)
{
    m_status->showMessage(text);
}

void FaxWindow::showFaxRecving(int)
{
    // The call was taken, here or elsewhere.
    hideCallNotice();
    m_status->showScanning();
}

QString FaxWindow::translateError(const QString& text)
{
    return MessageModel::readableError(text);
}

void FaxWindow::showFaxError(const QString& text)
{
    QMessageBox::information(this, tr("传真出错啦"), translateError(text));
}

void FaxWindow::showFaxRing(const QString& caller)
{
    // A hidden window leaves the ring alone and does not claim the prompt.
    if (!isVisible())
        return;
    // The notice is made once and reused for later rings. Connecting outside this block would add
    // another answer and refusal request per click with each ring.
    if (!m_notify) {
        m_notify = new NotifyDlg(this);
        connect(m_notify, &NotifyDlg::answered, this, [] { FaxThread::instance()->requestReceive(); });
        connect(m_notify, &NotifyDlg::refused, this, [] { FaxThread::instance()->rejectReceive(); });
    }
    // The claim decides whether this window may show the prompt; when it is denied, the notice is
    // neither filled in nor shown.
    if (!RingPrompt::claim(m_notify))
        return;
    m_notify->setCaller(caller);
    m_notify->show();
}

void FaxWindow::showDevInfo()
{
    // Before setupFax has run there is no thread to ask, which reads the same as a device without
    // information.
    const QString info = m_thread ? m_thread->modemInfo() : QString();
    QMessageBox::about(this, tr("关于设备信息 "), info.isEmpty() ? tr("未检测到设备信息") : info);
}

void FaxWindow::aboutUs()
{
    QMessageBox::about(this, tr("关于本软件 "),
        QStringLiteral("<h2>%1 1.1</h2><p>%2</p>").arg(productTitle(), tr("门窗定制企业的无纸传真")));
}
