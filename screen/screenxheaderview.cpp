#include "screenxheaderview.h"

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
    menuPoint = event->pos();
    menu.exec(event->globalPos());
}

int XHeaderView::sectionAtMenuPoint() const
{
    return logicalIndexAt(orientation() == Qt::Horizontal ? menuPoint.x() : menuPoint.y());
}

void XHeaderView::rename()
{
    const int section = sectionAtMenuPoint();
    auto* captioned = qobject_cast<XSqlTabelModel*>(model());
    if (!captioned)
        return;
    const QString current = captioned->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    bool ok = false;
    const QString caption = QInputDialog::getText(this, tr("重命名"), tr("名称:"), QLineEdit::Normal, current, &ok);
    if (!ok || caption.isEmpty())
        return;
    // A section beyond the last is refused by the model; renamed() tells the view either way.
    captioned->setHeaderData(section, Qt::Horizontal, caption, Qt::EditRole);
    emit renamed();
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

} // namespace workshop
