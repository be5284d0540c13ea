/*
 * Selects a stored text by exact, case-sensitive match, with fallbacks for one the list lacks.
 */
#include "combotext.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

void ComboText::show(QComboBox* box, const QString& stored)
{
    const int at = box->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) {
        box->setCurrentIndex(at);
    } else if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(stored);
    } else if (stored.isEmpty()) {
        box->setCurrentIndex(-1);
    } else {
        box->addItem(stored);
        box->setCurrentIndex(box->count() - 1);
    }
}

void ComboText::fill(QComboBox* box, const QStringList& entries)
{
    const QString shown = box->currentText();
    // Holds through show() too, so the box's listeners hear neither the emptied list nor the first
    // entry that addItems() makes current.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(entries);
    show(box, shown);
}
