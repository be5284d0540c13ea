/*
 * Lets the user choose a glass kind from a list and also add or delete kinds in place. pick() runs
 * the dialog and returns the text of the current row if it was accepted. Additions and deletions
 * go straight to the table and are followed by refresh(), so cancelling the dialog does not undo
 * them.
 */
#include "glasspicker.h"

#include "glassmodel.h"

#include <QMessageBox>
#include <QScrollBar>

GlassPicker::GlassPicker(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    model = new GlassModel(static_cast<QObject*>(this));
    view->setModel(model);
    // Column 1 is the name shown and returned by glass(); column 0 is the id that del() uses. Both
    // depend on the column order of the table.
    view->setModelColumn(1);
    model->select();
    connect(pbAdd, &QPushButton::clicked, this, &GlassPicker::add);
    connect(tbDel, &QToolButton::clicked, this, &GlassPicker::del);
    connect(view, &QListView::doubleClicked, this, &GlassPicker::accept);
    connect(pbOk, &QPushButton::clicked, this, &GlassPicker::doOk);
    // "取消" cancels: the formula then gets no glass kind.
    connect(pbCancel, &QPushButton::clicked, this, &GlassPicker::reject);
}

QString GlassPicker::glass() const
{
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? model->index(current.row(), 1).data().toString() : QString();
}

QString GlassPicker::pick(QWidget* parent, bool* accepted)
{
    GlassPicker picker(parent);
    const bool ok = picker.exec() == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    return ok ? picker.glass() : QString();
}

void GlassPicker::refresh()
{
    const int h = view->horizontalScrollBar()->value();
    const int v = view->verticalScrollBar()->value();
    model->select();
    // select() resets the model, which also clears the current row, so the scroll position saved
    // above is put back.
    view->horizontalScrollBar()->setValue(h);
    view->verticalScrollBar()->setValue(v);
}

void GlassPicker::doOk()
{
    if (view->currentIndex().isValid()) {
        accept();
        return;
    }
    QMessageBox::information(this, tr("提示"), tr("请选择"), QMessageBox::Ok);
}

void GlassPicker::add()
{
    const QString name = leGlass->text();
    if (name.isEmpty())
        return;
    GlassModel record(-1);
    record.name = name;
    // After a failed save the typed name stays in the field.
    if (!record.save())
        return;
    leGlass->clear();
    refresh();
}

void GlassPicker::del()
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    if (GlassModel::remove(model->index(current.row(), 0).data().toInt()))
        refresh();
}
