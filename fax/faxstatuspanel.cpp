/*
 * Switches a strip between plain text and text with an animation, which is created on first use,
 * owned by the panel and reused.
 */
#include "faxstatuspanel.h"

#include <QMovie>

FaxStatusPanel::FaxStatusPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
}

void FaxStatusPanel::showMessage(const QString& text)
{
    lMsg->setText(text);
    lGif->hide();
}

void FaxStatusPanel::showScanning()
{
    if (!m_movie) {
        m_movie = new QMovie(QStringLiteral(":/tellmor/mv/loading.gif"), QByteArray(), this);
        lGif->setMovie(m_movie);
    }
    m_movie->start();
    lMsg->setText(tr("正在扫描设备..."));
    lGif->show();
}
