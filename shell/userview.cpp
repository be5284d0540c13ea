/*
 * Lists the accounts a UserModel reads, one read-only row each; usersOfRole searches the rows of
 * the last select, so an account changed since appears only after refresh().
 */
#include "userview.h"

#include "usermodel.h"

#include <QScrollBar>

UserView::UserView(QWidget* parent)
    : QTableView(parent)
    , m_model(new UserModel(this))
{
    setModel(m_model);
    m_model->select();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model is set and read first, because only existing columns can be hidden.
    hideColumn(0);
    hideColumn(2);
    hideColumn(3);
    if (m_model->columnCount() > 5)
        hideColumn(5);
}

UserView::~UserView() = default;

void UserView::refresh()
{
    // Both positions are taken before the reload, which can move them.
    const int v = verticalScrollBar()->value();
    const int h = horizontalScrollBar()->value();
    m_model->select();
    verticalScrollBar()->setValue(v);
    horizontalScrollBar()->setValue(h);
}

QString UserView::usersOfRole(const QString& role) const
{
    QString out;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, 4).data().toString() == role)
            out += m_model->index(row, 1).data().toString() + QStringLiteral("  ");
    }
    return out;
}
