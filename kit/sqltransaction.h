#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

class QSqlQuery;
class QSqlTableModel;

// How kit code that writes several rows as one runs them: on the transaction road of the db layer,
// which installs it here when the layer is loaded (the kit lies below it). The road joins a transaction
// already open on the connection instead of beginning one, which would commit the open one.
namespace SqlTransaction {
using Road = std::function<bool(const QSqlDatabase& db, const std::function<bool()>& work)>;

void install(const Road& road);
// Runs work as one transaction on db: true when the work and the commit succeeded, else nothing of it is
// stored. Without a road installed (a program without the db layer) the work runs as it is.
bool run(const QSqlDatabase& db, const std::function<bool()>& work);

// How kit code stores the cells typed into a grid over a table (its pending edits): as the db layer
// stores every grid's edits, on its road, each row writing the fields typed and refusing a field another
// user stored since the grid read it. The layer installs it when it is loaded. False, why set, when the
// edits were not stored (none of them then is); without it installed, typed cells are never stored.
using GridSave = std::function<bool(QSqlTableModel* grid, QString* why)>;

void installGridSave(const GridSave& save);
bool saveGrid(QSqlTableModel* grid, QString* why);

// How kit code sends a statement that changes data: through the one door of the db layer, which refuses a
// change while a restore replaces the data (it would be lost at the swap) and says why. The layer installs it
// when it is loaded. Runs sql on q with the values at its ? placeholders, in order; false, why set to what the
// user is told, when it failed or was refused. Without it installed the statement runs as it is.
using Statement = std::function<bool(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* why)>;

void installStatement(const Statement& statement);
bool exec(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* why = nullptr);
// Why the last statement or commit on this thread failed, as the user is told (a restore that runs, locks held by
// another user, the database's own words); empty without the db layer.
using FailureText = std::function<QString()>;
void installFailureText(const FailureText& text);
QString failureText();
}
