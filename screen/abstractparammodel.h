#pragma once

#include <QString>
#include <QVariant>

namespace workshop {

// Key and value access to a table of named parameters; the derived class names the table and its two
// columns. Keys and values are always bound; the names come from code.
class AbstractParamModel {
public:
    virtual ~AbstractParamModel() = default;

    virtual QString tableName() const = 0;
    virtual QString keyColumn() const = 0;
    virtual QString valueColumn() const = 0;

    // The stored value; invalid when the key is absent or the statement fails.
    QVariant getValue(const QString& key) const;
    // The stored value converted; the default when there is none. A stored text that does not convert
    // gives the conversion's zero value.
    int getInt(const QString& key, int defaultValue) const;
    double getDouble(const QString& key, double defaultValue) const;
    bool getBool(const QString& key, bool defaultValue) const;
    QString getString(const QString& key, const QString& defaultValue) const;

    // Stores the value under the key in one statement: two workstations saving the same key at once
    // leave one row. False when the statement fails.
    bool setValue(const QString& key, const QString& value);
    bool setString(const QString& key, const QString& value) { return setValue(key, value); }
    bool setInt(const QString& key, int value);
    // The shortest text that reads back as the same number (2.0 gives "2", 0.1 gives "0.1").
    bool setDouble(const QString& key, double value);
    bool setBool(const QString& key, bool value);
};

// The screen program's parameters, table `screen_param`.
class ScreenParamModel : public AbstractParamModel {
public:
    QString tableName() const override { return QStringLiteral("screen_param"); }
    QString keyColumn() const override { return QStringLiteral("pname"); }
    QString valueColumn() const override { return QStringLiteral("pvalue"); }
};

} // namespace workshop
