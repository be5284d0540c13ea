#pragma once

#include <QString>
#include <QVariant>

class QTableView;
class QWidget;

// Base of a program's own per-user settings: the derived class names the application, the
// base keeps the organisation and the values both programs share.
class XSetting {
public:
    virtual QString applicationName() const = 0;
    virtual QString organizationName() const;
    virtual QString organizationDomain() const;

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    QString stringValue(const QString& key, const QString& defaultText) const;
    void setValue(const QString& key, const QVariant& value) const;
    void setValue(const QString& key, const QString& value) const;
    void setValue(const QString& key, const char* value) const;

    QString getLastLocation() const;
    void setLastLocation(const QString& filePath) const;
    QString getUser() const;
    void setUser(const QString& user) const;
    // Kept in the desktop keyring, not in the settings file.
    QString getPassword() const;
    void setPassword(const QString& password) const;

    void saveSize(QWidget* widget) const;
    void restoreSize(QWidget* widget) const;
    void savePos(QWidget* widget) const;
    void restorePos(QWidget* widget) const;
    void saveHide(QWidget* widget) const;
    void restoreHide(QWidget* widget) const;
    void saveHiddenColumns(QTableView* view) const;
    void restoreHiddenColumns(QTableView* view) const;

protected:
    XSetting() = default;
    XSetting(const XSetting&) = default;
    XSetting& operator=(const XSetting&) = default;
    // Derived settings are plain values, never deleted through the base.
    ~XSetting() = default;

private:
    void applyNames() const;
};
