/*
 * Shows a fax picture in a scrollable dock, either fitted to the window or at the zoom held in
 * m_scale, and hands a fax file to a viewer thread or opens its folder. The slots that take a name
 * store it in m_file, and their overloads without arguments work from it.
 */
#include "faxviewpanel.h"

#include "appstyle.h"
#include "faxdisplaythread.h"
#include "faxfile.h"
#include "faxlabel.h"
#include "faxsharemodel.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <cmath>

FaxViewPanel::FaxViewPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    view->setBackgroundRole(QPalette::Dark);
    m_label = new FaxLabel(this);
    view->setWidget(m_label);
    // Setting up the form emits no clicked signal, so the scroll area and zoom buttons are matched
    // to the check box here.
    zoomFitWindow();
    connect(pbZoomIn, &QPushButton::clicked, this, &FaxViewPanel::zoomIn);
    connect(pbZoomOut, &QPushButton::clicked, this, &FaxViewPanel::zoomOut);
    connect(cbFitWindow, &QCheckBox::clicked, this, &FaxViewPanel::zoomFitWindow);
    connect(tbSign, &QToolButton::clicked, this, &FaxViewPanel::faxSign);
    connect(tbFaxViewer, &QToolButton::clicked, this, qOverload<>(&FaxViewPanel::viewFaxImage));
    if (QStyle* style = ownedStyle(QStringLiteral("Fusion"), this))
        setStyle(style);
}

void FaxViewPanel::previewFaxImage(const QString& name)
{
    m_label->showFax(name);
    // A factor of 1.0 leaves m_scale alone, so the new picture takes on the zoom already chosen.
    if (!cbFitWindow->isChecked())
        scaleImage(1.0);
}

void FaxViewPanel::viewFaxImage(const QString& name)
{
    m_file = name;
    viewFaxImage();
}

void FaxViewPanel::browseFaxImage(const QString& name)
{
    m_file = name;
    browseFaxImage();
}

void FaxViewPanel::viewFaxImage()
{
    FaxShareModel::fetchToFaxFolder(m_file);
    const QString path = faxFilePath(m_file);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        QMessageBox::warning(this, tr("传真程序"), tr("%1文件不存在").arg(path.isEmpty() ? m_file : path));
        return;
    }
    // Each request its own viewer thread, which ends by itself and then deletes itself.
    auto* viewer = new FaxDisplayThread;
    connect(viewer, &QThread::finished, viewer, &QObject::deleteLater);
    viewer->display(path);
}

void FaxViewPanel::browseFaxImage()
{
    const QString path = faxFilePath(m_file);
    if (!path.isEmpty())
        FaxDisplayThread::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void FaxViewPanel::scaleImage(double factor)
{
    m_scale *= factor;
    const QSize natural = m_label->hasPicture() ? m_label->pixmap().size() : QSize(0, 0);
    m_label->resize(int(std::round(natural.width() * m_scale)), int(std::round(natural.height() * m_scale)));
    // Keeps the centre of the view in place: at factor 1.25, value 100 and page step 400 give 125
    // + 50 = 175, so the centre moves from 300 to 375, which is 300 * 1.25.
    for (QScrollBar* bar : { view->horizontalScrollBar(), view->verticalScrollBar() })
        bar->setValue(int(factor * bar->value() + ((factor - 1) * bar->pageStep() / 2)));
    // Tested after the step, so the last one may pass the limit: from 1.0, seven zooms in give
    // about 4.77 and the eighth about 5.96.
    pbZoomIn->setEnabled(m_scale < 5.0);
    pbZoomOut->setEnabled(m_scale > 0.01);
}

void FaxViewPanel::zoomIn()
{
    scaleImage(1.25);
}

void FaxViewPanel::zoomOut()
{
    scaleImage(0.8);
}

void FaxViewPanel::normalSize()
{
    m_label->adjustSize();
    if (m_label->hasPicture())
        m_label->resize(m_label->pixmap().size());
    // Later zoom steps multiply m_scale, so it must restart together with the label's size.
    m_scale = 1.0;
}

void FaxViewPanel::zoomFitWindow()
{
    const bool fit = cbFitWindow->isChecked();
    view->setWidgetResizable(fit);
    if (!fit)
        normalSize();
    pbZoomIn->setEnabled(!fit);
    pbZoomOut->setEnabled(!fit);
}

void FaxViewPanel::faxSign()
{
    QMessageBox::information(this, tr("提示"), tr("签字盖章功能将在以后的版本中提供"));
}
