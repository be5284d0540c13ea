#include "reportpreview.h"

#include "reportengine.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr int gap = 16;
}

ReportPreview::ReportPreview(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::gray);
    setPalette(p);
}

void ReportPreview::setOutput(std::shared_ptr<const ReportOutput> output)
{
    m_output = std::move(output);
    m_page = 0;
    relayout();
}

void ReportPreview::setContinuous(bool on)
{
    m_continuous = on;
    relayout();
}

void ReportPreview::setPage(int page)
{
    if (!m_output)
        return;
    m_page = qBound(0, page, m_output->pageCount() - 1);
    update();
}

QSize ReportPreview::sizeHint() const
{
    if (!m_output || m_output->pageCount() == 0)
        return QSize(400, 300);
    const QSizeF page = m_output->pageSize();
    const int pages = m_continuous ? m_output->pageCount() : 1;
    return QSize(qCeil(page.width()) + 2 * gap, pages * (qCeil(page.height()) + gap) + gap);
}

void ReportPreview::relayout()
{
    resize(sizeHint());
    updateGeometry();
    update();
}

void ReportPreview::paintEvent(QPaintEvent* event)
{
    if (!m_output)
        return;
    QPainter painter(this);
    const QSizeF size = m_output->pageSize();
    const int step = qCeil(size.height()) + gap;
    const int first = m_continuous ? 0 : m_page;
    const int last = m_continuous ? m_output->pageCount() - 1 : m_page;
    for (int page = first; page <= last; ++page) {
        const QRectF paper(gap, gap + (page - first) * step, size.width(), size.height());
        if (!event->rect().intersects(paper.toAlignedRect()))
            continue;
        painter.fillRect(paper, Qt::white);
        painter.save();
        painter.translate(paper.topLeft());
        painter.setClipRect(QRectF(QPointF(), size));
        m_output->paintPage(&painter, page);
        painter.restore();
    }
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    if (!m_continuous && event->key() == Qt::Key_PageDown)
        setPage(m_page + 1);
    else if (!m_continuous && event->key() == Qt::Key_PageUp)
        setPage(m_page - 1);
    else
        QWidget::keyPressEvent(event);
}
