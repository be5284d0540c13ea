#include "localsetting.h"

#include "secretstore.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QTableView>
#include <QWidget>

#include <optional>

namespace {
const char* const kOrganization = "korvel";
const char* const kDomain = "korvel.cn";
const char* const kApplication = "quarn";

void applyNames()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganization));
    QCoreApplication::setOrganizationDomain(QLatin1String(kDomain));
    QCoreApplication::setApplicationName(QLatin1String(kApplication));
}

QVariant read(const QString& key, const QVariant& defaultValue = QVariant())
{
    applyNames();
    QSettings settings;
    return settings.value(key, defaultValue);
}

// The guess-quantity switch as last read; asked once per stock item while a line's stock is planned,
// where opening the settings file each time cost more than the planning. Any write through here
// forgets it, so a change made in this program is seen at the next call.
std::optional<bool> g_guessQuantityOn;
// The order list's bar colours as last read: asked for every bar cell painted, where opening the settings
// file each time was a quarter of painting the list. Forgotten by any write, as the switch above.
std::optional<QColor> g_payBarColour;
std::optional<QColor> g_processBarColour;

void write(const QString& key, const QVariant& value)
{
    g_guessQuantityOn.reset();
    g_payBarColour.reset();
    g_processBarColour.reset();
    applyNames();
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}

QColor readColor(const QString& key, const QColor& absent)
{
    const QVariant v = read(key);
    if (!v.isValid())
        return absent;
    if (v.metaType() == QMetaType::fromType<QColor>())
        return v.value<QColor>();
    return QColor::fromString(v.toString());
}

QString keyOf(const QObject* object, const char* suffix)
{
    return object->objectName() + QLatin1String(suffix);
}

QString hiddenColumnsText(QTableView* view)
{
    QString text;
    const QHeaderView* header = view->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        if (header->isSectionHidden(i))
            text += QString::number(i) + QLatin1Char(':');
    return text;
}

void hideColumns(QTableView* view, const QString& text)
{
    QHeaderView* header = view->horizontalHeader();
    for (const QString& piece : text.split(QLatin1Char(':'))) {
        bool ok = false;
        const int column = piece.toInt(&ok);
        if (ok && column >= 0 && column < header->count())
            header->hideSection(column);
    }
}

const char* const kSizeSuffix = "/geometry/size";
const char* const kPosSuffix = "/geometry/pos";
const char* const kHideSuffix = "/geometry/hide";
const char* const kTextSuffix = "/geometry/text";
const char* const kCheckedSuffix = "/state/checked";
const char* const kColumnsSuffix = "/table/colums";
}

QVariant LocalSetting::value(const QString& key, const QVariant& defaultValue)
{
    return read(key, defaultValue);
}

void LocalSetting::setValue(const QString& key, const QVariant& value)
{
    write(key, value);
}

QStringList LocalSetting::getStringList(const QString& key)
{
    return read(key).toStringList();
}

QStringList LocalSetting::getPrintNames()
{
    return getStringList(QStringLiteral("print_names"));
}

void LocalSetting::setPrintNames()
{
    write(QStringLiteral("print_names"), QStringList());
}

void LocalSetting::addPrintName(const QStringList& names)
{
    QStringList list = getPrintNames();
    list << names;
    list.removeDuplicates();
    write(QStringLiteral("print_names"), list);
}

int LocalSetting::getWorkTagBreakRow()
{
    const int rows = read(QStringLiteral("work_tag_break_row")).toInt();
    return rows == 0 ? 13 : rows;
}
void LocalSetting::setWorkTagBreakRow(int rows)
{
    write(QStringLiteral("work_tag_break_row"), rows);
}

int LocalSetting::getPdtTagBreakRow()
{
    const int rows = read(QStringLiteral("pdt_tag_break_row")).toInt();
    return rows == 0 ? 4 : rows;
}
void LocalSetting::setPdtTagBreakRow(int rows)
{
    write(QStringLiteral("pdt_tag_break_row"), rows);
}

bool LocalSetting::isDoorDefault()
{
    return read(QStringLiteral("door_default")).toBool();
}
void LocalSetting::setDoorDefault(bool on)
{
    write(QStringLiteral("door_default"), on);
}

QColor LocalSetting::getPicListBgColor()
{
    return readColor(QStringLiteral("pic_list_bg_color"), QColor(192, 192, 192));
}
void LocalSetting::setPicListBgColor(const QColor& color)
{
    write(QStringLiteral("pic_list_bg_color"), color);
}
QColor LocalSetting::getProcessStatusBgColor()
{
    if (!g_processBarColour)
        g_processBarColour = readColor(QStringLiteral("process_status_bgcolor"), QColor(128, 128, 128));
    return *g_processBarColour;
}
void LocalSetting::setProcessStatusBgColor(const QColor& color)
{
    write(QStringLiteral("process_status_bgcolor"), color);
}
QColor LocalSetting::getPayStatusBgColor()
{
    if (!g_payBarColour)
        g_payBarColour = readColor(QStringLiteral("pay_status_bgcolor"), QColor(128, 128, 128));
    return *g_payBarColour;
}
void LocalSetting::setPayStatusBgColor(const QColor& color)
{
    write(QStringLiteral("pay_status_bgcolor"), color);
}

bool LocalSetting::isGuessQuantityOn()
{
    if (!g_guessQuantityOn)
        g_guessQuantityOn = read(QStringLiteral("guess_quantity_on")).toBool();
    return *g_guessQuantityOn;
}
void LocalSetting::setGuessQuantityOn(bool on)
{
    write(QStringLiteral("guess_quantity_on"), on);
}
bool LocalSetting::isIconCache()
{
    return read(QStringLiteral("icon_cache"), true).toBool();
}
void LocalSetting::setIconCache(bool on)
{
    write(QStringLiteral("icon_cache"), on);
}
bool LocalSetting::isIconHidden()
{
    return read(QStringLiteral("icon_show")).toBool();
}
void LocalSetting::setIconHidden(bool hidden)
{
    write(QStringLiteral("icon_show"), hidden);
}

int LocalSetting::getIconHeight()
{
    const int height = read(QStringLiteral("icon_height")).toInt();
    return height <= 0 ? 160 : height;
}
void LocalSetting::setIconHeight(int height)
{
    write(QStringLiteral("icon_height"), height);
}
int LocalSetting::getIconWidth()
{
    const int width = read(QStringLiteral("icon_width")).toInt();
    return width <= 0 ? 160 : width;
}
void LocalSetting::setIconWidth(int width)
{
    write(QStringLiteral("icon_width"), width);
}

int LocalSetting::getUpgradeDatabaseVersion()
{
    return read(QStringLiteral("upgrade_database_v")).toInt();
}
void LocalSetting::setUpgradeDatabaseVersion(int version)
{
    write(QStringLiteral("upgrade_database_v"), version);
}
bool LocalSetting::isInventoryWarning()
{
    return read(QStringLiteral("inventory_warning")).toBool();
}
void LocalSetting::setInventoryWarning(bool off)
{
    write(QStringLiteral("inventory_warning"), off);
}

QStringList LocalSetting::getLoginHistory()
{
    return getStringList(QStringLiteral("login_history"));
}
void LocalSetting::setLoginHistory(const QStringList& names)
{
    write(QStringLiteral("login_history"), names);
}

void LocalSetting::addLoginHistory(const QString& serverName, const QStringList& details)
{
    QStringList names = getLoginHistory();
    if (names.size() > 5)
        names.removeFirst();
    names << serverName;
    names.removeDuplicates();
    setLoginHistory(names);
    write(serverName, details);
}

QString LocalSetting::getLastLocation()
{
    return read(QStringLiteral("last_location")).toString();
}

void LocalSetting::setLastLocation(const QString& filePath)
{
    write(QStringLiteral("last_location"), QFileInfo(filePath).absolutePath());
}

QString LocalSetting::getUser()
{
    return read(QStringLiteral("user")).toString();
}
void LocalSetting::setUser(const QString& user)
{
    write(QStringLiteral("user"), user);
}

QString LocalSetting::getPassword()
{
    return SecretStore::read(
        QLatin1String(kOrganization) + QLatin1Char('/') + QLatin1String(kApplication), QStringLiteral("pwd"));
}

void LocalSetting::setPassword(const QString& password)
{
    SecretStore::write(
        QLatin1String(kOrganization) + QLatin1Char('/') + QLatin1String(kApplication), QStringLiteral("pwd"), password);
    // The settings file never holds the password itself.
    write(QStringLiteral("pwd"), QString());
}

void LocalSetting::saveSize(QWidget* widget)
{
    write(keyOf(widget, kSizeSuffix), widget->size());
}

void LocalSetting::restoreSize(QWidget* widget)
{
    const QSize size = read(keyOf(widget, kSizeSuffix)).toSize();
    if (size.width() > 0 && size.height() > 0)
        widget->resize(size);
}

void LocalSetting::savePos(QWidget* widget)
{
    write(keyOf(widget, kPosSuffix), widget->pos());
}

void LocalSetting::restorePos(QWidget* widget)
{
    const QPoint pos = read(keyOf(widget, kPosSuffix)).toPoint();
    if (pos.x() != 0 || pos.y() != 0)
        widget->move(pos);
}

void LocalSetting::saveHide(QWidget* widget)
{
    write(keyOf(widget, kHideSuffix), widget->isHidden());
}

void LocalSetting::restoreHide(QWidget* widget)
{
    widget->setHidden(read(keyOf(widget, kHideSuffix)).toBool());
}

void LocalSetting::saveChecked(QAbstractButton* button)
{
    write(keyOf(button, kCheckedSuffix), button->isChecked());
}

void LocalSetting::restoreChecked(QAbstractButton* button)
{
    button->setChecked(read(keyOf(button, kCheckedSuffix)).toBool());
}

void LocalSetting::saveButtonText(QAbstractButton* button)
{
    write(keyOf(button, kTextSuffix), button->text());
}

void LocalSetting::restoreButtonText(QAbstractButton* button)
{
    const QString text = read(keyOf(button, kTextSuffix)).toString();
    if (!text.isEmpty())
        button->setText(text);
}

void LocalSetting::saveLineEditText(QLineEdit* edit)
{
    write(keyOf(edit, kTextSuffix), edit->text());
}

void LocalSetting::restoreLineEditText(QLineEdit* edit)
{
    const QString text = read(keyOf(edit, kTextSuffix)).toString();
    if (!text.isEmpty())
        edit->setText(text);
}

void LocalSetting::saveHiddenColumns(QTableView* view)
{
    write(keyOf(view, kColumnsSuffix), hiddenColumnsText(view));
}

void LocalSetting::restoreHiddenColumns(QTableView* view)
{
    hideColumns(view, read(keyOf(view, kColumnsSuffix)).toString());
}
