/*
 * Reads and writes per-user settings, with the password going through SecretStore instead. Plain
 * values pass through value() and setValue(), which set the application's names and then open a
 * short-lived QSettings. The save and restore pairs for widgets build their keys from the object
 * name, so a widget needs the same name at both calls.
 */
#include "xsetting.h"

#include "secretstore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QTableView>
#include <QWidget>

namespace {
// Widgets with equal object names share their entries.
QString keyOf(const QObject* object, const char* suffix)
{
    return object->objectName() + QLatin1String(suffix);
}
}

QString XSetting::organizationName() const
{
    return QStringLiteral("korvel");
}

QString XSetting::organizationDomain() const
{
    return QStringLiteral("korvel.cn");
}

void XSetting::applyNames() const
{
    QCoreApplication::setOrganizationName(organizationName());
    QCoreApplication::setOrganizationDomain(organizationDomain());
    QCoreApplication::setApplicationName(applicationName());
}

QVariant XSetting::value(const QString& key, const QVariant& defaultValue) const
{
    // A default-built QSettings finds its storage by these process-wide names, so they must be set
    // before it is constructed.
    applyNames();
    QSettings settings;
    return settings.value(key, defaultValue);
}

QString XSetting::stringValue(const QString& key, const QString& defaultText) const
{
    return value(key, defaultText).toString();
}

void XSetting::setValue(const QString& key, const QVariant& value) const
{
    applyNames();
    QSettings settings;
    settings.setValue(key, value);
    // Writes the change out now instead of leaving it to the event loop or the destructor.
    settings.sync();
}

void XSetting::setValue(const QString& key, const QString& value) const
{
    // The explicit QVariant selects the first overload; passing the QString itself would call this
    // method again without end.
    setValue(key, QVariant(value));
}

void XSetting::setValue(const QString& key, const char* value) const
{
    setValue(key, QVariant(QString::fromUtf8(value)));
}

QString XSetting::getLastLocation() const
{
    return value(QStringLiteral("last_location")).toString();
}

void XSetting::setLastLocation(const QString& filePath) const
{
    // Only the directory is kept: /data/lists/a.csv is stored as /data/lists.
    setValue(QStringLiteral("last_location"), QVariant(QFileInfo(filePath).absolutePath()));
}

QString XSetting::getUser() const
{
    return value(QStringLiteral("user")).toString();
}

void XSetting::setUser(const QString& user) const
{
    setValue(QStringLiteral("user"), QVariant(user));
}

QString XSetting::getPassword() const
{
    // setPassword() must build the same scope and key, or the stored password is not found.
    return SecretStore::read(organizationName() + QLatin1Char('/') + applicationName(), QStringLiteral("pwd"));
}

void XSetting::setPassword(const QString& password) const
{
    SecretStore::write(organizationName() + QLatin1Char('/') + applicationName(), QStringLiteral("pwd"), password);
    setValue(QStringLiteral("pwd"), QVariant(QString()));
}

void XSetting::saveSize(QWidget* widget) const
{
    setValue(keyOf(widget, "/geometry/size"), QVariant(widget->size()));
}

void XSetting::restoreSize(QWidget* widget) const
{
    const QSize size = value(keyOf(widget, "/geometry/size")).toSize();
    // With nothing stored toSize() yields -1 by -1, and the widget keeps its size.
    if (size.width() > 0 && size.height() > 0)
        widget->resize(size);
}

void XSetting::savePos(QWidget* widget) const
{
    setValue(keyOf(widget, "/geometry/pos"), QVariant(widget->pos()));
}

void XSetting::restorePos(QWidget* widget) const
{
    const QPoint pos = value(keyOf(widget, "/geometry/pos")).toPoint();
    // A missing entry reads as (0, 0), so that point counts as not stored; (0, 40) is restored.
    if (pos.x() != 0 || pos.y() != 0)
        widget->move(pos);
}

void XSetting::saveHide(QWidget* widget) const
{
    setValue(keyOf(widget, "/geometry/hide"), QVariant(widget->isHidden()));
}

void XSetting::restoreHide(QWidget* widget) const
{
    // With nothing stored this is false, so the widget is shown.
    widget->setHidden(value(keyOf(widget, "/geometry/hide")).toBool());
}

void XSetting::saveHiddenColumns(QTableView* view) const
{
    QString text;
    const QHeaderView* header = view->horizontalHeader();
    // Hidden columns are written as logical indexes, each followed by a colon: 2 and 5 give
    // "2:5:".
    for (int i = 0; i < header->count(); ++i)
        if (header->isSectionHidden(i))
            text += QString::number(i) + QLatin1Char(':');
    // The key's spelling is part of the stored data and must match the one in
    // restoreHiddenColumns().
    setValue(keyOf(view, "/table/colums"), QVariant(text));
}

void XSetting::restoreHiddenColumns(QTableView* view) const
{
    QHeaderView* header = view->horizontalHeader();
    const QString text = value(keyOf(view, "/table/colums")).toString();
    for (const QString& piece : text.split(QLatin1Char(':'))) {
        bool ok = false;
        const int column = piece.toInt(&ok);
        // Skips the empty piece after the last colon and indexes the table no longer has. The
        // header needs its columns by now, since a count of 0 restores nothing.
        if (ok && column >= 0 && column < header->count())
            header->hideSection(column);
    }
}
