#pragma once

#include <QString>
#include <QVariantList>

// How a print-out is counted on the order lines it printed: each line keeps the print name in
// `last_print_type` and counts the print-outs in a row under it in `print_count`, starting at 1 under a
// new name. The rework mark is left alone. The count rises in the row itself, never from a value read
// before, so prints on several workstations at once all count.
class LinePrintCount {
public:
    // One print-out under printName on the lines that condition (on `order_item`, with ? marks) picks.
    static bool record(const QString& printName, const QString& condition, const QVariantList& values);
};
