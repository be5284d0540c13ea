#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractButton;
class QLineEdit;
class QTableView;
class QWidget;

// The per-user values of the main program in the platform's settings store (organisation
// "korvel", application "quarn"). Every call opens the store, does its one read or write and
// closes it again; only the guess-quantity switch, asked once per stock item, is kept between writes.
class LocalSetting {
public:
    LocalSetting() = delete;

    static QVariant value(const QString& key, const QVariant& defaultValue = QVariant());
    static void setValue(const QString& key, const QVariant& value);
    static QStringList getStringList(const QString& key);

    static QStringList getPrintNames();
    static void setPrintNames();
    static void addPrintName(const QStringList& names);

    static int getWorkTagBreakRow();
    static void setWorkTagBreakRow(int rows);
    static int getPdtTagBreakRow();
    static void setPdtTagBreakRow(int rows);

    static bool isDoorDefault();
    static void setDoorDefault(bool on);

    static QColor getPicListBgColor();
    static void setPicListBgColor(const QColor& color);
    static QColor getProcessStatusBgColor();
    static void setProcessStatusBgColor(const QColor& color);
    static QColor getPayStatusBgColor();
    static void setPayStatusBgColor(const QColor& color);

    static bool isGuessQuantityOn();
    static void setGuessQuantityOn(bool on);
    static bool isIconCache();
    static void setIconCache(bool on);
    static bool isIconHidden();
    static void setIconHidden(bool hidden);
    static int getIconHeight();
    static void setIconHeight(int height);
    static int getIconWidth();
    static void setIconWidth(int width);

    static int getUpgradeDatabaseVersion();
    static void setUpgradeDatabaseVersion(int version);
    static bool isInventoryWarning();
    static void setInventoryWarning(bool off);

    // Server names of the recent connections, oldest first.
    static QStringList getLoginHistory();
    static void setLoginHistory(const QStringList& names);
    // Appends a server name (dropping the oldest when more than five) and stores its details
    // (address, database, user, password, driver) under the name.
    static void addLoginHistory(const QString& serverName, const QStringList& details);

    static QString getLastLocation();
    // Remembers the folder of the chosen file.
    static void setLastLocation(const QString& filePath);

    static QString getUser();
    static void setUser(const QString& user);
    // The remembered login password lives in the desktop keyring, never in the settings file;
    // without a keyring it is not remembered.
    static QString getPassword();
    static void setPassword(const QString& password);

    static void saveSize(QWidget* widget);
    static void restoreSize(QWidget* widget);
    static void savePos(QWidget* widget);
    static void restorePos(QWidget* widget);
    static void saveHide(QWidget* widget);
    static void restoreHide(QWidget* widget);
    static void saveChecked(QAbstractButton* button);
    static void restoreChecked(QAbstractButton* button);
    static void saveButtonText(QAbstractButton* button);
    static void restoreButtonText(QAbstractButton* button);
    static void saveLineEditText(QLineEdit* edit);
    static void restoreLineEditText(QLineEdit* edit);
    static void saveHiddenColumns(QTableView* view);
    static void restoreHiddenColumns(QTableView* view);
};
