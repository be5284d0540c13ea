#include "tableenter.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>

namespace {
const char* const choosesRowProperty = "quarnEnterChoosesRow";

// The dialog presses its default button for an Enter its focus widget did not take; a table's own editor and the
// table leave Enter to it. Taken here, as the key reaches the dialog.
class EnterStaysInTables : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || dialog->property(choosesRowProperty).toBool())
            return false;
        // The dialog's focus widget is where its keys go while it is active.
        for (QWidget* w = dialog->focusWidget(); w && w != dialog; w = w->parentWidget()) {
            if (qobject_cast<QAbstractItemView*>(w)) {
                event->accept();
                return true;
            }
        }
        return false;
    }
};

void keepEnterInTables()
{
    QCoreApplication::instance()->installEventFilter(new EnterStaysInTables(QCoreApplication::instance()));
}
}

Q_COREAPP_STARTUP_FUNCTION(keepEnterInTables)

void TableEnter::choosesRow(QDialog* picker)
{
    picker->setProperty(choosesRowProperty, true);
}
