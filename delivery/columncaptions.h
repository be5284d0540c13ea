#pragma once

#include <initializer_list>

class QSqlTableModel;

// One column of a list and its caption, marked for translation in the model's own context.
struct ColumnCaption {
    const char* field;
    const char* caption;
};

// Gives the list's columns their captions as headers (the edit role, which the display falls back to),
// translated in the model's context.
void setColumnCaptions(QSqlTableModel* model, std::initializer_list<ColumnCaption> captions);
