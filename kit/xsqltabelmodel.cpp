#include "xsqltabelmodel.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

XSqlTabelModel::XSqlTabelModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
}

QString XSqlTabelModel::labelTableName() const
{
    QString name = tableName();
    name.remove(QLatin1Char('`'));
    return name + QStringLiteral("_label");
}

QVariant XSqlTabelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QSqlTableModel::headerData(section, orientation, role);

    const QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString table = db.driver()->escapeIdentifier(labelTableName(), QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(table)) || !query.next())
        return QSqlTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= query.record().count())
        return QVariant();
    const QVariant caption = query.value(section);
    return caption.isNull() ? QVariant(QString()) : caption;
}

bool XSqlTabelModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0)
        return false;
    if (role != Qt::EditRole) {
        emit headerDataChanged(orientation, section, section);
        return true;
    }

    // Both identifiers come from the schema: the table from the model, the column from the caption
    // table's own record. The caption itself is always a bound value.
    QSqlDatabase db = database();
    QSqlQuery query(db);
    const QString table = db.driver()->escapeIdentifier(labelTableName(), QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table))) {
        qWarning("caption table %s unreadable: %s", qPrintable(labelTableName()), qPrintable(query.lastError().text()));
        return false;
    }
    const QString column = query.record().fieldName(section);
    if (column.isEmpty())
        return false;
    query.prepare(QStringLiteral("UPDATE %1 SET %2 = ?")
                      .arg(table, db.driver()->escapeIdentifier(column, QSqlDriver::FieldName)));
    query.addBindValue(value.toString());
    if (!query.exec()) {
        qWarning("caption %s.%s not written: %s", qPrintable(labelTableName()), qPrintable(column),
            qPrintable(query.lastError().text()));
        return false;
    }
    emit headerDataChanged(orientation, section, section);
    return true;
}
