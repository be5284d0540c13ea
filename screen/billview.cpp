/*
 * Loads the rows of `bill` while the view is being built, so the default connection has to be set
 * up before; nothing here selects again.
 */
#include "billview.h"

#include <QSqlTableModel>

namespace workshop {

BillView::BillView(QWidget* parent)
    : QTableView(parent)
    , bill(new QSqlTableModel(this, QSqlDatabase::database()))
{
    bill->setTable(QStringLiteral("bill"));
    bill->setEditStrategy(QSqlTableModel::OnManualSubmit);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    bill->select();
    setModel(bill);
}

} // namespace workshop
