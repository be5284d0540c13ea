#include "stocklinetable.h"

#include "stocklinemodel.h"
#include "stocktext.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace StockLineTable {

double fill(QTreeWidget* table, const QList<StockLineModel*>& lines, int fitColumns)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("StockLineTable", text); };
    table->clear();
    table->setHeaderLabels({ tr("名称"), tr("规格"), tr("颜色"), tr("长度(米)"), tr("数量"), tr("单位"), tr("单价"),
        tr("金额"), tr("备注") });
    double sum = 0;
    for (const StockLineModel* line : lines) {
        new QTreeWidgetItem(table,
            { line->name, line->spec, line->color, StockText::number(line->length), StockText::number(line->quantity),
                line->unit, StockText::money(line->price), StockText::money(line->money), line->note });
        sum += line->money;
    }
    for (int column = 0; column < fitColumns; ++column)
        table->resizeColumnToContents(column);
    return sum;
}
}
