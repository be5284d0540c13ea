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
    QSqlDatabase db = m_model->database();
    if (m_model->submitAsOne())
        return true;
    m_error = m_model->lastError().text();
    if (m_error.trimmed().isEmpty())
        m_error = db.lastError().text();
    qWarning("parameters not saved: %s", qPrintable(m_error));
    return false;
}
