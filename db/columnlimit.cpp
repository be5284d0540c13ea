#include "columnlimit.h"

#include "recordsql.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>

namespace ColumnLimit {

int length(const QString& table, const QString& column)
{
    static QHash<QString, int> known;
    const QString key = table + QLatin1Char('.') + column;
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    const int read = RecordSql::columnLength(table, column);
    // Unknown (no connection yet) is asked again next time.
    if (read > 0)
        known.insert(key, read);
    return read;
}

void limit(const QString& table, std::initializer_list<std::pair<QWidget*, const char*>> fields)
{
    for (const auto& [widget, column] : fields) {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (auto* box = qobject_cast<QComboBox*>(widget))
            edit = box->lineEdit();
        const int characters = edit ? length(table, QLatin1String(column)) : 0;
        // A long text column holds more than a line edit takes anyway.
        if (characters > 0 && characters < edit->maxLength())
            edit->setMaxLength(characters);
    }
}

}
