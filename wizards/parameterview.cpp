#include "parameterview.h"

#include "parametermodel.h"

#include <QSqlError>

ParameterView::ParameterView(QWidget* parent)
    : QTableView(parent)
{
    m_model = new ParameterModel(static_cast<QObject*>(this));
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    setModel(m_model);
    m_model->select();
}

void ParameterView::save()
{
    if (!m_model->submitAll())
        qWarning("parameters not saved: %s", qPrintable(m_model->lastError().text()));
}
