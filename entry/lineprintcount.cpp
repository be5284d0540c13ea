#include "lineprintcount.h"

#include "recordsql.h"

bool LinePrintCount::record(const QString& printName, const QString& condition, const QVariantList& values)
{
    // The count is assigned first, while last_print_type still holds the previous print name.
    QVariantList all { printName, printName };
    all += values;
    return RecordSql::exec(QStringLiteral("UPDATE `order_item` SET `print_count` = IF(BINARY `last_print_type` = "
                                          "BINARY ?, COALESCE(`print_count`, 0) + 1, 1), `last_print_type` = ? "
                                          "WHERE ")
            + condition,
        all);
}
