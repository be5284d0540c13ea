/*
 * Keeps named parameters as text in a database table and converts them on the way in and out.
 * Every typed getter starts from getValue() and every typed setter ends in setValue(), so the text
 * a setter writes is the form its getter parses. An invalid QVariant is the one signal for "no
 * value", and it is what makes a getter fall back on its default. Reads run on the program's
 * default connection.
 */
#include "abstractparammodel.h"

#include "recordsql.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace workshop {

QVariant AbstractParamModel::getValue(const QString& key) const
{
    QSqlQuery q;
    // A placeholder cannot stand for a table or column name, so these go into the text:
    // ScreenParamModel gives SELECT `pvalue` FROM `screen_param` WHERE `pname` = ?.
    q.prepare(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3` = ?").arg(valueColumn(), tableName(), keyColumn()));
    q.addBindValue(key);
    if (!q.exec()) {
        qWarning("parameter %s not read: %s", qPrintable(key), qPrintable(q.lastError().text()));
        return QVariant();
    }
    if (!q.next())
        return QVariant();
    // A row whose value is NULL holds no value either.
    const QVariant value = q.value(0);
    return value.isNull() ? QVariant() : value;
}

int AbstractParamModel::getInt(const QString& key, int defaultValue) const
{
    const QVariant v = getValue(key);
    // The default covers a missing value only: " 18 " gives 18, but "12.5" gives 0.
    return v.isValid() ? v.toString().trimmed().toInt() : defaultValue;
}

double AbstractParamModel::getDouble(const QString& key, double defaultValue) const
{
    const QVariant v = getValue(key);
    return v.isValid() ? v.toString().trimmed().toDouble() : defaultValue;
}

bool AbstractParamModel::getBool(const QString& key, bool defaultValue) const
{
    const QVariant v = getValue(key);
    // Only the exact text "true" counts: "True" or "1" reads as false even when the default is
    // true.
    return v.isValid() ? v.toString().trimmed() == QLatin1String("true") : defaultValue;
}

QString AbstractParamModel::getString(const QString& key, const QString& defaultValue) const
{
    const QVariant v = getValue(key);
    // Not trimmed, unlike the other getters: spaces may belong to the text.
    return v.isValid() ? v.toString() : defaultValue;
}

bool AbstractParamModel::setValue(const QString& key, const QString& value)
{
    // The key column is a unique key: an existing row takes the value, a missing one is added.
    return RecordSql::exec(
        QStringLiteral("INSERT INTO `%1` (`%2`, `%3`) VALUES (?, ?) ON DUPLICATE KEY UPDATE `%2` = VALUES(`%2`)")
            .arg(tableName(), valueColumn(), keyColumn()),
        { value, key });
}

bool AbstractParamModel::setInt(const QString& key, int value)
{
    return setValue(key, QString::number(value));
}

bool AbstractParamModel::setDouble(const QString& key, double value)
{
    return setValue(key, QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest));
}

bool AbstractParamModel::setBool(const QString& key, bool value)
{
    return setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace workshop
