#include "navimenupanel.h"

#include "appstyle.h"
#include "messagemodel.h"

#include <QMovie>
#include <QStyle>

NaviMenuPanel::NaviMenuPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    connect(pbInbox, &QPushButton::clicked, this, &NaviMenuPanel::buttonInboxClicked);
    connect(pbOutbox, &QPushButton::clicked, this, &NaviMenuPanel::buttonOutboxClicked);
    connect(pbDraft, &QPushButton::clicked, this, &NaviMenuPanel::buttonDraftClicked);
    connect(pbTrash, &QPushButton::clicked, this, &NaviMenuPanel::buttonTrashClicked);
    pbInbox->setChecked(true);
    lDeviceStateInfo->hide();
    lDeviceStatePic->hide();
    if (QStyle* style = ownedStyle(QStringLiteral("Fusion"), this))
        setStyle(style);
}

void NaviMenuPanel::refreshMessageInfo()
{
    int received = 0, sent = 0, drafts = 0, trash = 0;
    MessageModel::countMessages(received, sent, drafts, trash);
    pbInbox->setCount(QString::number(received));
    pbOutbox->setCount(QString::number(sent));
    pbDraft->setCount(QString::number(drafts));
    pbTrash->setCount(QString::number(trash));
}

void NaviMenuPanel::showEvent(QShowEvent* event)
{
    refreshMessageInfo();
    QDockWidget::showEvent(event);
}

void NaviMenuPanel::showDeviceState(bool found)
{
    lDeviceStateInfo->show();
    lDeviceStatePic->show();
    if (found) {
        lDeviceStateInfo->setStyleSheet(QStringLiteral("color: rgb(0, 160, 0);"));
        lDeviceStateInfo->setText(tr("设备可用"));
        lDeviceStatePic->setPixmap(QPixmap(QStringLiteral(":/tellmor/images/connect.png")));
    } else {
        lDeviceStatePic->setPixmap(QPixmap(QStringLiteral(":/tellmor/images/warning.png")));
        lDeviceStateInfo->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        lDeviceStateInfo->setText(tr("未找到设备"));
    }
    lLoading->hide();
}

void NaviMenuPanel::showDeviceFault(const QString& text)
{
    showDeviceState(false);
    lDeviceStateInfo->setText(text);
}

void NaviMenuPanel::showScanning()
{
    if (!m_movie) {
        m_movie = new QMovie(QStringLiteral(":/tellmor/mv/loading.gif"), QByteArray(), this);
        lLoading->setMovie(m_movie);
    }
    m_movie->start();
    lDeviceStateInfo->setText(tr("正在扫描设备..."));
    lDeviceStateInfo->show();
    lLoading->show();
}
