#include "parameterview.h"

#include "parametermodel.h"

#include <QSqlDatabase>
#include <QSqlError>

ParameterView::ParameterView(QWidget* parent)
    : QTableView(parent)
{
    m_model = new ParameterModel(static_cast<QObject*>(this));
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    setModel(m_model);
    m_model->select();
}

bool ParameterView::save()
{
    m_error.clear();
    // All or nothing: a refused row must not leave the rows before it written.
    if (m_model->submitAsOne(&m_error))
        return true;
    qWarning("parameters not saved: %s", qPrintable(m_error));
    return false;
}
