#include "stepdefineview.h"

#include "stepdefineform.h"
#include "stepdefinemodel.h"
#include "xquestiondlg.h"

#include <QScrollBar>

StepDefineView::StepDefineView(QWidget* parent)
    : QTableView(parent)
{
    model = new StepDefineModel(this);
    setModel(model);
    model->select();
    setColumnHidden(0, true);
    // The workshop screen program adds a due-day column after the five of the definition.
    setColumnHidden(6, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

StepDefineView::~StepDefineView() = default;

void StepDefineView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    model->select();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void StepDefineView::add()
{
    StepDefineForm form(this);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void StepDefineView::edit()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    StepDefineForm form(this);
    form.load(model->index(index.row(), 0).data().toInt());
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void StepDefineView::del()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    const int id = model->index(index.row(), 0).data().toInt();
    const QString name = model->index(index.row(), 1).data().toString();
    XQuestionDlg dlg(tr("确定要删除%1吗").arg(name), this);
    if (!dlg.ask())
        return;
    StepDefineModel::remove(id);
    refresh();
}
