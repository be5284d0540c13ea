/*
 * Sets the application's widget style and font size and keeps both choices in the local settings.
 * At start applySavedStyle reads the stored name and passes it to one of the use functions or to
 * the style factory. setStyleByName does not store the name, so remembering a factory style also
 * takes a call of saveStyleName.
 */
#include "appstyle.h"

#include "arthurstyle.h"
#include "localsetting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {
const QString styleNameKey = QStringLiteral("style_name");
const QString fontSizeKey = QStringLiteral("style_font_size");
}

void installFontSubstitutions()
{
    const QStringList chinese { QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC") };
    QFont::insertSubstitutions(QStringLiteral("宋体"), chinese);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), chinese);
}

QFont withChineseFallback(QFont font)
{
    QStringList families = font.families();
    // Without the font's own family in the list, setFamilies would leave only the Chinese faces.
    if (families.isEmpty())
        families << font.family();
    // Added at the end, so the font's own families are tried first.
    families << QStringLiteral("Noto Serif CJK SC") << QStringLiteral("Noto Sans CJK SC");
    font.setFamilies(families);
    return font;
}

void setStyleByName(const QString& name)
{
    // The factory returns null for an unknown name, and the current style then stays.
    if (QStyle* style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

QStyle* ownedStyle(const QString& name, QObject* owner)
{
    QStyle* style = QStyleFactory::create(name);
    if (style)
        style->setParent(owner);
    return style;
}

void saveStyleName(const QString& name)
{
    LocalSetting::setValue(styleNameKey, name);
}

// Qt 6 has no Plastique style; the plain Windows style stands in for the simple look.
void useSimpleStyle()
{
    setStyleByName(QStringLiteral("Windows"));
    // Stores the program's own name, not the factory's, so that applySavedStyle comes back to this
    // function.
    saveStyleName(QStringLiteral("simple"));
}

// Qt builds its Windows XP style on Windows only; Fusion stands in for it.
void useTraditionStyle()
{
    setStyleByName(QStringLiteral("Fusion"));
    saveStyleName(QStringLiteral("tradition"));
}

void useArthurStyle()
{
    // QApplication takes ownership of the style, so it has to be made with new and not deleted
    // here.
    QApplication::setStyle(new ArthurStyle);
    saveStyleName(QStringLiteral("arthur"));
}

void saveFontSize(int size)
{
    LocalSetting::setValue(fontSizeKey, size);
}

void resetFontSize()
{
    // The -1 fails the size test in applyFontSize, which then sets no style sheet.
    LocalSetting::setValue(fontSizeKey, -1);
}

QString styleName()
{
    return LocalSetting::value(styleNameKey).toString();
}

int applyFontSize(QWidget* target)
{
    const QVariant stored = LocalSetting::value(fontSizeKey);
    if (!stored.isValid())
        return 9;
    const int size = stored.toInt();
    // installFontSubstitutions gives this font name its replacements where the font is not
    // installed.
    if (target && size > 0)
        target->setStyleSheet(QCoreApplication::translate("AppStyle", "font: %1pt \"宋体\";").arg(size));
    return size;
}

QStringList availableStyles()
{
    QStringList styles;
    const QStringList keys = QStyleFactory::keys();
    for (const QString& key : keys) {
        if (key != QLatin1String("plastique") && key != QLatin1String("windowsxp"))
            styles << key;
    }
    return styles;
}

void applySavedStyle()
{
    QString name = styleName();
    // On a first start nothing is stored; useArthurStyle then writes the name.
    if (name.isEmpty())
        name = QStringLiteral("arthur");
    if (name == QLatin1String("arthur"))
        useArthurStyle();
    else if (name == QLatin1String("tradition"))
        useTraditionStyle();
    else if (name == QLatin1String("simple"))
        useSimpleStyle();
    else
        setStyleByName(name);
}
