/*
 * Offers a menu on a table's header that renames, hides or shows columns. The menu request records
 * its position, and the rename and hide slots work out their column from that point when they run.
 * Signals then tell the view what happened, renamed() only once a caption was really changed.
 */
#include "screenxheaderview.h"

#include "xheaderview.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>

namespace workshop {

XHeaderView::XHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , renameAct(new QAction(tr("重命名"), this))
    , hideAct(new QAction(tr("隐藏列"), this))
    , showAct(new QAction(tr("显示隐藏"), this))
{
    connect(renameAct, &QAction::triggered, this, &XHeaderView::rename);
    connect(hideAct, &QAction::triggered, this, &XHeaderView::hideCol);
    connect(showAct, &QAction::triggered, this, &XHeaderView::showHide);
    setSectionsClickable(true);
}

void XHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(renameAct);
    menu.addAction(hideAct);
    menu.addAction(showAct);
    // Set before exec(), which runs the chosen slot before it returns.
    menuPoint = event->pos();
    menu.exec(event->globalPos());
}

int XHeaderView::sectionAtMenuPoint() const
{
    // A logical index, so it matches the model's column even when sections are hidden or moved.
    return logicalIndexAt(orientation() == Qt::Horizontal ? menuPoint.x() : menuPoint.y());
}

void XHeaderView::rename()
{
    const int section = sectionAtMenuPoint();
    auto* captioned = qobject_cast<XSqlTabelModel*>(model());
    if (!captioned || section < 0)
        return;
    // A caption longer than its column allows is refused with the limit, never dropped silently.
    if (::XHeaderView::askCaption(this, captioned, section))
        emit renamed();
}

void XHeaderView::hideCol()
{
    const int section = sectionAtMenuPoint();
    if (section >= 0)
        hideSection(section);
    // Sent even when the point lay beyond the last section and nothing was hidden.
    emit columnStateChanged();
}

void XHeaderView::showHide()
{
    for (int i = 0; i < count(); ++i)
        showSection(i);
    emit columnStateChanged();
}

} // namespace workshop
