#include "phonebookview.h"

#include "phonebookmodel.h"

#include <QScrollBar>

PhoneBookView::PhoneBookView(QWidget* parent)
    : QTableView(parent)
    , m_model(PhoneBookModel::defaultModel())
{
    setModel(m_model);
    m_model->select();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    hideColumn(0);
}

void PhoneBookView::search(const QString& keyword)
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    m_model->keywordFilter(keyword);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

QString PhoneBookView::currentName() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    return m_model->index(current.row(), m_model->nameColumn()).data().toString();
}

QString PhoneBookView::currentFax() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    return m_model->index(current.row(), m_model->faxColumn()).data().toString();
}
