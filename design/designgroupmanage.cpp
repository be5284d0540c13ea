/*
 * Joins a group tree to its editing buttons and reports the clicked group to listeners. The row
 * buttons act straight on the tree view, which keeps the edits until they are saved.
 * setGroupEditable() switches buttons, check box and tree together, so they agree on whether
 * editing is on.
 */
#include "designgroupmanage.h"
#include "ui_designgroupmanage.h"

#include "recordsql.h"
#include "treemodel.h"
#include "xinfodlg.h"

DesignGroupManage::DesignGroupManage(QWidget* parent)
    : QGroupBox(parent)
    , ui(new Ui::DesignGroupManage)
{
    ui->setupUi(this);
    connect(ui->cbEdit, &QCheckBox::clicked, this, &DesignGroupManage::setGroupEditable);
    connect(ui->tbSave, &QToolButton::clicked, this, &DesignGroupManage::save);
    connect(ui->tbAddRow, &QToolButton::clicked, ui->groupView, &DesignGroupView::addRow);
    connect(ui->tbAddChild, &QToolButton::clicked, ui->groupView, &DesignGroupView::addChild);
    connect(ui->tbDelRow, &QToolButton::clicked, ui->groupView, &DesignGroupView::delRow);
    connect(ui->groupView, &DesignGroupView::clicked, this, &DesignGroupManage::sendGroupsSelected);
    setGroupEditable(false);
}

DesignGroupManage::~DesignGroupManage()
{
    delete ui;
}

void DesignGroupManage::setGroupEditable(bool on)
{
    ui->tbAddChild->setEnabled(on);
    ui->tbAddRow->setEnabled(on);
    ui->tbDelRow->setEnabled(on);
    ui->tbSave->setEnabled(on);
    ui->cbEdit->setChecked(on);
    // The box is locked while ticked, so editing is left through save() and not by unticking.
    ui->cbEdit->setEnabled(!on);
    ui->groupView->setEditable(on);
}

void DesignGroupManage::save()
{
    if (!ui->groupView->save())
        XInfoDlg::information(this, tr("提示"), tr("分组保存失败:") + RecordSql::failureText());
    // Runs after a failed save too, once the message has been shown.
    setGroupEditable(false);
}

void DesignGroupManage::sendGroupsSelected()
{
    QStringList groups;
    const QModelIndex current = ui->groupView->currentIndex();
    groups << current.data(Qt::DisplayRole).toString();
    const QAbstractItemModel* model = ui->groupView->model();
    // Past the last child index() gives an invalid index, which ends the loop. A group A with
    // children B and C sends A, B, C; a group without children sends just its own name.
    for (int i = 0;; ++i) {
        const QModelIndex child = model->index(i, 0, current);
        if (!child.isValid())
            break;
        groups << child.data(Qt::DisplayRole).toString();
    }
    emit groupsSelected(groups);
}
