#include "quickdescmodel.h"

#include "listsql.h"

#include <QSqlDatabase>

QuickDescModel::QuickDescModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("quick_desc"));
    setHeaderData(fieldIndex(QStringLiteral("desc")), Qt::Horizontal, tr("描述"));
}

QuickDescModel::QuickDescModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    this->id = id;
    if (id >= 0)
        load(id);
}

void QuickDescModel::load(int id)
{
    this->id = id;
    QStringList row;
    if (ListSql::load(QStringLiteral("quick_desc"), { QStringLiteral("desc") }, id, &row))
        desc = row.at(0);
}

bool QuickDescModel::save()
{
    return ListSql::save(QStringLiteral("quick_desc"), { QStringLiteral("desc") }, { desc }, &id);
}

bool QuickDescModel::remove(int id)
{
    return ListSql::remove(QStringLiteral("quick_desc"), id);
}

bool QuickDescModel::remove()
{
    return remove(id);
}
