/*
 * Shows the spec table in an editable view and writes additions and deletions straight to the
 * database. Both go through a record or static call of the model class, then refresh() reads the
 * list again.
 */
#include "materialspecdlg.h"

#include "gridedits.h"
#include "materialspecmodel.h"

#include <QScrollBar>

MaterialSpecDlg::MaterialSpecDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    model = new MaterialSpecModel(static_cast<QObject*>(this));
    view->setModel(model);
    GridEdits::storeWhenTyped(view, model);
    model->select();
    connect(pbAdd, &QPushButton::clicked, this, &MaterialSpecDlg::add);
    connect(tbDel, &QToolButton::clicked, this, &MaterialSpecDlg::del);
    view->hideColumn(0);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void MaterialSpecDlg::refresh()
{
    // Reading the table again resets the view, so both positions are taken before select() and set
    // after it.
    const int h = view->horizontalScrollBar()->value();
    const int v = view->verticalScrollBar()->value();
    model->select();
    view->horizontalScrollBar()->setValue(h);
    view->verticalScrollBar()->setValue(v);
}

void MaterialSpecDlg::add()
{
    // Id -1 marks a new row; if saving fails, both fields keep their text for another try.
    MaterialSpecModel record(-1);
    record.spec = leSpec->text();
    record.manufacturer = leManufacturer->text();
    if (!record.save())
        return;
    refresh();
    leSpec->clear();
    leManufacturer->clear();
}

void MaterialSpecDlg::del()
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    // Column 0 is hidden in the view but still in the model, and it supplies the row id.
    if (MaterialSpecModel::remove(model->index(current.row(), 0).data().toInt()))
        refresh();
}
