/*
 * Shows the stored pictures as icon items and brings them up to date after its dialogs changed the
 * table. An item is tied to its row by the tooltip alone: addPicItem() writes the id there, and
 * idOf() reads it back for editing, deleting and choosing. Adding appends one item, editing
 * rewrites the item in place, and deleting reloads the list. A double click goes through
 * selectPic() and leaves as openWaySelected.
 */
#include "piclistview.h"

#include "localsetting.h"
#include "piclistform.h"
#include "piclistmodel.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPixmap>

namespace {
QIcon iconOf(const QByteArray& bytes)
{
    QPixmap pixmap;
    // Empty or undecodable bytes leave the pixmap null, which gives an empty icon rather than an
    // error.
    pixmap.loadFromData(bytes);
    return QIcon(pixmap);
}
}

PicListView::PicListView(QWidget* parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(200, 60));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    viewport()->setAttribute(Qt::WA_StaticContents);
    bgColorAction = new QAction(tr("更改背景色(&C)"), this);
    connect(bgColorAction, &QAction::triggered, this, &PicListView::changeBgColor);
    applyBgColor(LocalSetting::getPicListBgColor());
    loadAll();
    connect(this, &QListWidget::itemDoubleClicked, this, &PicListView::selectPic);
}

int PicListView::idOf(const QListWidgetItem* item)
{
    // Changing the tooltip to any other text would break the link to the row, as toInt() gives 0
    // for what is not a number.
    return item ? item->toolTip().toInt() : -1;
}

void PicListView::loadAll()
{
    for (int id : PicListModel::getIds())
        addPicItem(id);
}

void PicListView::refresh()
{
    clear();
    loadAll();
}

QListWidgetItem* PicListView::addPicItem(int id)
{
    const PicListModel record(id);
    // Passing the view as parent appends the item and makes the view its owner. The record is
    // loaded whole, so loadAll() costs one query per picture on top of getIds().
    auto* item = new QListWidgetItem(iconOf(record.pic_data), record.name, this);
    item->setToolTip(QString::number(id));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

void PicListView::addPicAndScroll(int id)
{
    scrollToItem(addPicItem(id));
}

void PicListView::search(const QString& text)
{
    clearSelection();
    // The match ignores case, because Qt::MatchCaseSensitive is not among the flags.
    const QList<QListWidgetItem*> found = findItems(text, Qt::MatchContains);
    for (QListWidgetItem* item : found)
        item->setSelected(true);
    if (!found.isEmpty()) {
        QListWidgetItem* first = found.first();
        // Finds the topmost hit whatever order the matches come in: with hits in rows 7, 2 and 5
        // the view scrolls to row 2.
        for (QListWidgetItem* item : found)
            if (row(item) < row(first))
                first = item;
        scrollToItem(first, QAbstractItemView::EnsureVisible);
    }
}

void PicListView::selectPic(QListWidgetItem* item)
{
    emit openWaySelected(idOf(item));
}

void PicListView::add()
{
    PicListForm form(this);
    if (form.exec() == QDialog::Accepted)
        addPicAndScroll(form.picId);
}

void PicListView::edit()
{
    QListWidgetItem* item = currentItem();
    if (!item)
        return;
    const int id = idOf(item);
    PicListForm form(this);
    form.load(id);
    if (form.exec() != QDialog::Accepted)
        return;
    // The saved row is read again and put into the same item, which so keeps its place and its id.
    const PicListModel record(id);
    item->setIcon(iconOf(record.pic_data));
    item->setText(record.name);
}

void PicListView::del()
{
    const QList<QListWidgetItem*> items = selectedItems();
    XQuestionDlg dlg(this);
    dlg.setText(tr("确实要删除这%1个图片吗").arg(items.size()));
    if (!dlg.ask())
        return;
    // All ids must be read before refresh(), because its clear() deletes the items that this list
    // points to.
    for (QListWidgetItem* item : items)
        PicListModel::remove(idOf(item));
    refresh();
}

void PicListView::changeBgColor()
{
    const QColor color = QColorDialog::getColor(QColor(255, 0, 0), this);
    // A cancelled dialog gives an invalid colour: the stored one stays.
    if (!color.isValid())
        return;
    LocalSetting::setPicListBgColor(color);
    applyBgColor(color);
}

void PicListView::applyBgColor(const QColor& color)
{
    viewport()->setStyleSheet(
        QStringLiteral("background-color: rgb(%1, %2, %3);").arg(color.red()).arg(color.green()).arg(color.blue()));
}

void PicListView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(bgColorAction);
    menu.exec(event->globalPos());
}
