#include "xheaderview.h"

#include "xsqltabelmodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>

XHeaderView::XHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , renameAction(new QAction(tr("重命名"), this))
    , hideAction(new QAction(tr("隐藏列"), this))
    , showAction(new QAction(tr("显示隐藏"), this))
{
    setSectionsClickable(true);
    connect(renameAction, &QAction::triggered, this, &XHeaderView::rename);
    connect(hideAction, &QAction::triggered, this, &XHeaderView::hideCol);
    connect(showAction, &QAction::triggered, this, &XHeaderView::showHide);
}

void XHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    if (renamable)
        menu.addAction(renameAction);
    menu.addAction(hideAction);
    menu.addAction(showAction);
    menuPoint = event->pos();
    menu.exec(event->globalPos());
}

int XHeaderView::sectionAtMenuPoint() const
{
    return logicalIndexAt(orientation() == Qt::Horizontal ? menuPoint.x() : menuPoint.y());
}

void XHeaderView::hideCol()
{
    const int section = sectionAtMenuPoint();
    if (section >= 0)
        hideSection(section);
    emit columnStateChanged();
}

void XHeaderView::showHide()
{
    for (int i = 0; i < count(); ++i)
        showSection(i);
    emit columnStateChanged();
}

void XHeaderView::rename()
{
    const int section = sectionAtMenuPoint();
    auto* captioned = qobject_cast<XSqlTabelModel*>(model());
    if (!captioned || section < 0)
        return;
    const QString current = captioned->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    bool ok = false;
    const QString caption = QInputDialog::getText(this, tr("重命名"), tr("名称:"), QLineEdit::Normal, current, &ok);
    if (ok && !caption.isEmpty())
        captioned->setHeaderData(section, Qt::Horizontal, caption, Qt::EditRole);
}
