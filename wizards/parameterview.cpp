#include "parameterview.h"

#include "parametermodel.h"

#include <QSqlError>

ParameterView::ParameterView(QWidget* parent)
    : QTableView(parent)
{
    model = new ParameterModel(static_cast<QObject*>(this));
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    setModel(model);
    model->select();
}

void ParameterView::save()
{
    if (!model->submitAll())
        qWarning("parameters not saved: %s", qPrintable(model->lastError().text()));
}
