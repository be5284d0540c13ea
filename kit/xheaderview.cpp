/*
 * Lets the user hide, show and rename columns from the header's context menu. The menu event
 * records where it was opened, and the triggered action turns that point back into a section.
 * Hiding and showing end in columnStateChanged, while a new caption goes through the model's
 * setHeaderData.
 */
#include "xheaderview.h"

#include "xinfodlg.h"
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
    // Stored before exec(), because the chosen action's slot runs inside it and reads this point.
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
    // A point beyond the last section gives -1; nothing is hidden then, though the signal still
    // goes out.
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
    askCaption(this, captioned, section);
}

bool XHeaderView::askCaption(QWidget* parent, XSqlTabelModel* model, int section)
{
    QString caption = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    for (;;) {
        bool ok = false;
        caption = QInputDialog::getText(parent, tr("重命名"), tr("名称:"), QLineEdit::Normal, caption, &ok);
        if (!ok || caption.isEmpty())
            return false;
        const int limit = model->captionLimit(section);
        // A limit of 0 means none is known. With a limit of 10, a caption of 12 characters is
        // refused and offered again for shortening, since caption keeps the typed text.
        if (limit > 0 && caption.size() > limit) {
            XInfoDlg::information(
                parent, tr("提示"), tr("名称最多%1个字, 现在有%2个字").arg(limit).arg(caption.size()));
            continue;
        }
        if (model->setHeaderData(section, Qt::Horizontal, caption, Qt::EditRole))
            return true;
        // The model's error text may be empty, as when it refuses the section without running a
        // statement.
        const QString why = model->lastError().text();
        XInfoDlg::information(parent, tr("提示"), why.isEmpty() ? tr("列名没有保存") : tr("列名没有保存：") + why);
        return false;
    }
}
