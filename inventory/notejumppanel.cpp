/*
 * Lists duplicate stock entries and emits the row of the current one on a double click or the jump
 * button. Each setItems() call replaces the whole list.
 */
#include "notejumppanel.h"

NoteJumpPanel::NoteJumpPanel(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    setFloating(true);
    connect(pbIgnore, &QPushButton::clicked, this, &QWidget::hide);
    connect(view, &QTreeWidget::doubleClicked, this, &NoteJumpPanel::doJump);
    connect(tbRefresh, &QToolButton::clicked, this, &NoteJumpPanel::needRefresh);
    connect(pbJump, &QPushButton::clicked, this, &NoteJumpPanel::doJump);
}

void NoteJumpPanel::setItems(const QList<QStringList>& keys, const QList<int>& rows)
{
    view->clear();
    view->setHeaderLabels({ tr("名称"), tr("规格/编号"), tr("颜色"), tr("长度(米)"), tr("行号") });
    for (int i = 0; i < keys.size() && i < rows.size(); ++i) {
        // Cut or padded to exactly four texts, so that the row number lands in column 4.
        QStringList texts = keys.at(i).mid(0, 4);
        while (texts.size() < 4)
            texts << QString();
        texts << QString::number(rows.at(i) + 1);
        auto* item = new QTreeWidgetItem(view, texts);
        // The column shows the row counted from 1, while the data keeps it from 0: row 6 reads as
        // 7 but jumps to 6.
        item->setData(4, Qt::UserRole, rows.at(i));
    }
    for (int column = 0; column < 5; ++column)
        view->resizeColumnToContents(column);
}

void NoteJumpPanel::doJump()
{
    const QTreeWidgetItem* current = view->currentItem();
    if (current)
        emit jump(current->data(4, Qt::UserRole).toInt());
}
