#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QSqlTableModel;

// Cells typed into a grid over one table (a QSqlTableModel), stored on the transaction road instead of by
// the grid's own submit: the grid marks a row stored as soon as its statement ran, before the transaction
// commits, so a try the road rolls back and runs again would drop rows the user typed; and the failures of
// its statements never reach the road. Each row is stored as its record would store it: starting from the
// row as the grid read it, writing the fields the user changed, and refusing a field another user stored
// since that read rather than overwriting it. Rows are added and removed by the records' own commands.
namespace GridEdits {
struct Row {
    int row = -1;
    // The row as the grid read it from the database (no id for a row added in the grid).
    QSqlRecord read;
    // The row as it stands typed.
    QSqlRecord typed;
    // The columns the user changed.
    QStringList changed;
};
using Write = std::function<bool(const Row& row, QString* why)>;

// The row as the grid read it, whatever was typed over it since.
QSqlRecord readRow(const QSqlTableModel* grid, int row);
// The rows holding typed cells not yet stored.
QList<Row> pending(const QSqlTableModel* grid);
// Stores the pending rows with write, all in one run of the road; then the grid reads its rows anew. On
// failure nothing is stored, the grid keeps what was typed, and why says what happened.
bool save(QSqlTableModel* grid, const Write& write, QString* why);
// The same for a table without a record of its own: the changed fields of each row by one UPDATE, after
// its row is locked and each changed field compared with what the grid read.
bool saveFields(QSqlTableModel* grid, QString* why);
// For a list whose typed cells are stored as soon as each editor closes: they go on this road (saveFields) rather
// than by the grid's own submit, and a refused one is told and dropped.
void storeWhenTyped(QAbstractItemView* view, QSqlTableModel* grid);
// What the user reads when a save failed and the failing step said nothing of its own.
QString failureText();

// The write of a table's record R (made from an id, -1 for none, with save() and saveErrorText()).
template <class R> bool writeRecord(const Row& row, QString* why)
{
    R record(-1);
    record.takeEdit(row.read, row.typed);
    if (record.save())
        return true;
    *why = record.saveErrorText();
    return false;
}
}
