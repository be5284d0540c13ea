/*
 * Stores cells typed into a table model's grid inside a transaction that may be run more than
 * once. save() gathers the dirty rows before the run, hands them one by one to a write callback,
 * and drops the model's cached edits only after the run has succeeded. saveFields() supplies
 * writeFields() as that callback, and storeWhenTyped() calls it whenever an editor closes. Because
 * a try can be repeated, the callback works from the gathered rows and leaves the grid's cache as
 * it is.
 */
#include "gridedits.h"

#include "record.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "sqltransaction.h"
#include "xinfodlg.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QSqlTableModel>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("GridEdits", text);
}

bool writeFields(const QSqlTableModel* grid, const GridEdits::Row& row, QString* why)
{
    const QString table = grid->tableName();
    const QVariant id = row.read.value(QStringLiteral("id"));
    QStringList names;
    QVariantList values;
    // A null id means the row was added in the grid, so there is nothing to lock or compare.
    // Columns left null stay out of the INSERT and get the table's defaults.
    if (id.isNull()) {
        for (int i = 0; i < row.typed.count(); ++i) {
            if (row.typed.fieldName(i) == QLatin1String("id") || row.typed.isNull(i))
                continue;
            names << QLatin1Char('`') + row.typed.fieldName(i) + QLatin1Char('`');
            values << row.typed.value(i);
        }
        return RecordSql::exec(QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                                   .arg(table, names.join(QLatin1String(", ")), RecordSql::marks(int(names.size()))),
            values);
    }
    for (const QString& name : row.changed)
        names << QLatin1Char('`') + name + QLatin1Char('`');
    // Selected in the order of row.changed, so stored.at(i) belongs to changed.at(i). FOR UPDATE
    // holds the row until the transaction ends; without it another user could store a value
    // between the comparison and the UPDATE.
    QVariantList stored;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT %1 FROM `%2` WHERE `id` = ? FOR UPDATE").arg(names.join(QLatin1String(", ")), table),
            { id }, &stored)) {
        // For other failures why stays empty, which makes save() fall back to failureText().
        if (Record::whyNoRow() == Record::RowMissing)
            *why = tr("保存失败:这条记录已被其他用户删除。");
        return false;
    }
    QStringList captions;
    QVariantList now;
    QStringList sets;
    for (int i = 0; i < row.changed.size(); ++i) {
        const QString& name = row.changed.at(i);
        const QVariant typed = row.typed.value(name);
        // Read and stored values come from the same driver, so they compare as they are; a typed value may
        // be a text the delegate made of a number.
        if (stored.at(i) != row.read.value(name) && stored.at(i).toString() != typed.toString()) {
            // With 5 read and 7 typed, a stored 5 or 7 is written over, while a stored 6 lands
            // here. The loop goes on so that the message covers every conflicting field.
            captions << grid->headerData(grid->fieldIndex(name), Qt::Horizontal).toString();
            now << stored.at(i);
            continue;
        }
        sets << names.at(i) + QStringLiteral(" = ?");
        values << typed;
    }
    if (!captions.isEmpty()) {
        *why = Record::conflictText(captions, now);
        return false;
    }
    // The id comes last because its placeholder stands in the WHERE clause, after those of the SET
    // list.
    values << id;
    return RecordSql::exec(
        QStringLiteral("UPDATE `%1` SET %2 WHERE `id` = ?").arg(table, sets.join(QLatin1String(", "))), values);
}

// The kit's grids (an import into a list with typed cells) store them this way too.
[[maybe_unused]] const bool kitGridSave = [] {
    SqlTransaction::installGridSave(&GridEdits::saveFields);
    return true;
}();
}

QSqlRecord GridEdits::readRow(const QSqlTableModel* grid, int row)
{
    // The query model's own data is the row as selected; the table model's answers with the typed cells.
    QSqlRecord read = grid->record();
    // The qualified call bypasses the table model's override, which would return the typed value
    // for a dirty cell.
    for (int c = 0; c < read.count(); ++c)
        read.setValue(c, grid->QSqlQueryModel::data(grid->index(row, c), Qt::EditRole));
    return read;
}

QList<GridEdits::Row> GridEdits::pending(const QSqlTableModel* grid)
{
    QList<Row> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList changed;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->isDirty(grid->index(r, c)))
                changed << grid->record().fieldName(c);
        if (!changed.isEmpty())
            rows.append({ r, readRow(grid, r), grid->record(r), changed });
    }
    return rows;
}

QString GridEdits::failureText()
{
    return RecordSql::failureText();
}

bool GridEdits::save(QSqlTableModel* grid, const Write& write, QString* why)
{
    const QList<Row> rows = pending(grid);
    if (rows.isEmpty())
        return true;
    QString said;
    const bool stored = RetryingTransaction::run([&] {
        // A message left from a try that was rolled back must not be shown for a later one.
        said.clear();
        for (const Row& row : rows)
            if (!write(row, &said))
                return false;
        return true;
    });
    if (stored) {
        // The rows were stored by separate statements, so the model still holds their cells as
        // unsaved edits until they are reverted.
        grid->revertAll();
        grid->select();
        return true;
    }
    // A try refused over locks ends in the road's own word, whatever its last step said.
    *why = RetryingTransaction::lastRefusedBusy() || said.isEmpty() ? failureText() : said;
    return false;
}

bool GridEdits::saveFields(QSqlTableModel* grid, QString* why)
{
    return save(
        grid, [grid](const Row& row, QString* said) { return writeFields(grid, row, said); }, why);
}

void GridEdits::storeWhenTyped(QAbstractItemView* view, QSqlTableModel* grid)
{
    // Keeps the model from submitting edits itself when the current cell or row changes.
    grid->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Connects the delegate the view has now, so a custom one must be set before this call. An
    // editor closed without a change leaves nothing pending, and the save returns at once.
    QObject::connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, view, [view, grid] {
        QString why;
        if (saveFields(grid, &why))
            return;
        XInfoDlg::information(view, tr("提示"), why);
        grid->revertAll();
        grid->select();
    });
}
