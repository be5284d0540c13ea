#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QObject;
class QStyle;
class QWidget;

// The look of the whole application, chosen per user: "arthur" (the program's own style),
// "tradition", "simple", or any key of the style factory, and a font size for the main window.

// Maps the font names that the forms' style sheets use onto installed Chinese faces; call once
// after the application object exists.
void installFontSubstitutions();

// The font with the simplified-Chinese faces as fallback, for printouts and generated documents:
// without it Han characters may take the first CJK face installed, often the Japanese one.
QFont withChineseFallback(QFont font);

void setStyleByName(const QString& name);
// A style of the style factory for some widgets of their own, owned by owner (it goes when owner goes);
// null when the factory has no such style.
QStyle* ownedStyle(const QString& name, QObject* owner);
void saveStyleName(const QString& name);
void useSimpleStyle();
void useTraditionStyle();
void useArthurStyle();
void saveFontSize(int size);
void resetFontSize();
QString styleName();
// Applies the stored font size to target (when not null) and returns it; 9 when none is stored.
int applyFontSize(QWidget* target);
QStringList availableStyles();
// Applies the stored look at start; the named looks store their name again.
void applySavedStyle();
