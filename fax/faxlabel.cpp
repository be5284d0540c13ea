/*
 * Shows one fax picture scaled to the label and remembers its path in m_file. showFax turns a
 * stored name into a local path and hands it to showFile, which loads the picture. Browsing and
 * viewing then work from m_file. A double click opens the viewer and a right click the browse
 * menu, while a released button just emits sBrowse for the owner.
 */
#include "faxlabel.h"

#include "faxdisplaythread.h"
#include "faxfile.h"
#include "faxsharemodel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QUrl>

FaxLabel::FaxLabel(QWidget* parent)
    : QLabel(parent)
{
    // Ignoring the size hint keeps a large picture from stretching the layout; the picture is
    // scaled to the label instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setScaledContents(true);
    m_browse = new QAction(tr("浏览传真文件"), this);
    connect(m_browse, &QAction::triggered, this, &FaxLabel::browseFaxImage);
}

FaxLabel::~FaxLabel()
{
    // viewFaxImage creates the viewer without a parent, so it has to be deleted here; it is null
    // if nothing was viewed.
    delete m_viewer;
}

void FaxLabel::clearFax(const QString& text)
{
    m_file.clear();
    setPixmap(QPixmap());
    setText(text);
}

void FaxLabel::showFax(const QString& name)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FaxShareModel::fetchToFaxFolder(name);
    const QString path = faxFilePath(name);
    QApplication::restoreOverrideCursor();
    if (path.isEmpty()) {
        clearFax(QString());
        return;
    }
    showFile(path);
}

void FaxLabel::showFile(const QString& path)
{
    QImageReader reader(path);
    // An unreadable file gives a null image, so hasPicture is false and browsing does nothing,
    // although m_file is set.
    const QImage image = reader.read();
    setPixmap(QPixmap::fromImage(image));
    m_file = path;
}

void FaxLabel::browseFaxImage()
{
    if (!hasPicture() || m_file.isEmpty())
        return;
    FaxDisplayThread::openUrl(QUrl::fromLocalFile(QFileInfo(m_file).absolutePath()));
}

void FaxLabel::viewFaxImage()
{
    if (m_file.isEmpty() || !QFileInfo::exists(m_file))
        return;
    if (!m_viewer)
        m_viewer = new FaxDisplayThread;
    m_viewer->display(m_file);
}

void FaxLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    emit sBrowse();
}

void FaxLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    viewFaxImage();
}

void FaxLabel::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(m_browse);
    m_browse->setEnabled(hasPicture());
    menu.exec(event->globalPos());
}
