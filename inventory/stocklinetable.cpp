#include "stocklinetable.h"

#include "stocklinemodel.h"
#include "stocktext.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace StockLineTable {

namespace {
struct Line {
    QString name;
    QString spec;
    QString color;
    double length = 0;
    double quantity = 0;
    QString unit;
    double price = 0;
    double money = 0;
    QString note;
};

double fillLines(QTreeWidget* table, const QList<Line>& lines, int fitColumns)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("StockLineTable", text); };
    table->clear();
    table->setHeaderLabels({ tr("名称"), tr("规格"), tr("颜色"), tr("长度(米)"), tr("数量"), tr("单位"), tr("单价"),
        tr("金额"), tr("备注") });
    double sum = 0;
    for (const Line& line : lines) {
        new QTreeWidgetItem(table,
            { line.name, line.spec, line.color, StockText::number(line.length), StockText::number(line.quantity),
                line.unit, StockText::money(line.price), StockText::money(line.money), line.note });
        sum += line.money;
    }
    for (int column = 0; column < fitColumns; ++column)
        table->resizeColumnToContents(column);
    return sum;
}
}

double fill(QTreeWidget* table, const QList<StockLineModel*>& lines, int fitColumns)
{
    QList<Line> shown;
    for (const StockLineModel* l : lines)
        shown.append({ l->name, l->spec, l->color, l->length, l->quantity, l->unit, l->price, l->money, l->note });
    return fillLines(table, shown, fitColumns);
}

double fill(QTreeWidget* table, const XSqlTabelModel::FirstPage& rows, int fitColumns)
{
    QList<Line> shown;
    const int columns = rows.fields.count();
    if (rows.ok && columns >= 9) {
        for (int row = 0; row < rows.rows; ++row) {
            const auto v = [&](int c) { return rows.values[size_t(row) * size_t(columns) + size_t(c)]; };
            shown.append({ v(0).toString(), v(1).toString(), v(2).toString(), v(3).toDouble(), v(4).toDouble(),
                v(5).toString(), v(6).toDouble(), v(7).toDouble(), v(8).toString() });
        }
    }
    return fillLines(table, shown, fitColumns);
}
}
