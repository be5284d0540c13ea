/*
 * Gives small master tables common loading, saving and removing by passing their table name and id
 * to Record.
 */
#include "lookuplistmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

LookupListModel::LookupListModel(const QString& table, QObject* parent, std::initializer_list<Caption> captions)
    : QSqlTableModel(parent, QSqlDatabase::database())
    , m_table(table)
{
    setTable(table);
    // Needs setTable() first: fieldIndex() finds a column only in the table already set.
    for (const Caption& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.column)), Qt::Horizontal, c.text);
}

LookupListModel::LookupListModel(const QString& table)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
    , m_table(table)
{
}

LookupListModel::~LookupListModel() = default;

void LookupListModel::load(int rowId)
{
    id = rowId;
    loadRecord(rowId);
}

bool LookupListModel::save()
{
    return saveRecord();
}

bool LookupListModel::remove()
{
    return Record::removeRow(m_table, id);
}

void LookupListModel::setNew()
{
    forgetStoredRow();
}

QStringList LookupListModel::columnOf(const QString& table, const QString& column)
{
    // Identifiers cannot be bound as parameters, so both names must come from the program, not
    // from typed text.
    return RecordSql::column(QStringLiteral("SELECT `%1` FROM `%2` ").arg(column, table));
}
