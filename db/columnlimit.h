#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;

// Text fields of the forms whose saves are not records: each takes no more characters than its column
// holds, so a long text is stopped while it is typed or pasted instead of failing the save with a bare
// database error. A column's length is read from the schema once a run.
namespace ColumnLimit {
// The characters the text column holds; 0 when it is unknown or not a text column.
int length(const QString& table, const QString& column);
// Limits each field (a line edit, or an editable combo box's text) to its column of the table.
void limit(const QString& table, std::initializer_list<std::pair<QWidget*, const char*>> fields);
}
