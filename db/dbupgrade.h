#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The schema version this program expects of the shared database.
constexpr int CurrentSchemaVersion = 24;

// Key of the `parameter` row that records the schema version the database has been brought to.
inline QString schemaVersionKey()
{
    return QStringLiteral("upgrade_database_v");
}

// The schema version recorded in the database on the default connection; 0 when none is recorded.
int databaseSchemaVersion();

// Brings the database on the default connection to the current schema. Every step looks at the
// schema first and alters only what is missing or of an older type, so a run on a current database
// changes nothing and a second run is harmless. When every step succeeded the version is recorded
// in the database (and for this user) and true is returned. On the workstation that runs the server
// the steps run as its administrator; elsewhere as the default connection's account, which the
// workstations' shared account is not allowed to do.
bool upgradeDatabaseSchema();
// The same on the database of db.
bool upgradeDatabaseSchema(const QSqlDatabase& db);
// The upgrade's work on the tables of db's database (upgradeTables), as the server's administrator when db reaches
// the server of this workstation: may run on any thread, with a connection of that thread's own. administrator (when
// given) is told that connection before the upgrade speaks through it, and null before it closes.
bool upgradeTablesOf(
    const QSqlDatabase& db, const std::function<void(const QSqlDatabase* administrator)>& administrator = {});
// What an upgrade does after the tables on the default connection: the tables of the modules above, and the version
// recorded for this user when the tables were brought to it. Returns tablesUpgraded.
bool finishSchemaUpgrade(bool tablesUpgraded);
// The upgrade's work on the tables of db's database alone: its steps, then every table, column, key, column
// order and engine as the shipped schema has them, and the version recorded in that database. Touches no other
// connection and no setting of this user, so it may run on any thread (a restore runs it on what it loaded).
bool upgradeTables(const QSqlDatabase& db);

// Rows that stand in the way of a unique key of the shipped schema that db's database lacks: for each value
// that more than one row holds, the table, the key's columns, the value and the ids of those rows (the first
// perKey values of each key).
struct KeyConflict {
    QString table;
    QStringList columns;
    QStringList values;
    QStringList ids;
};
QList<KeyConflict> uniqueKeyConflicts(const QSqlDatabase& db, int perKey = 5);

// The report templates' table is the print module's, above this one: the program hands its creator here
// before the first upgrade, and every upgrade calls it after its steps.
void installReportTableCreator(bool (*create)());
bool (*reportTableCreator())();

// Runs upgradeDatabaseSchema when the database records an older schema version than the current
// one; false when that upgrade failed.
bool upgradeDatabaseIfOld();

// Progress of a repair pass: what it does and how far it is, in percent. The window that runs the
// passes shows it.
using RepairProgress = std::function<void(const QString& label, int percent)>;

// What a repair pass runs on: its connection (the program's, or a worker thread's own), where it reports its
// progress (may be empty), and whether the clerk has asked it to stop (may be empty).
struct RepairRun {
    QSqlDatabase db = QSqlDatabase::database();
    RepairProgress report;
    std::function<bool()> stopped;
};

// Repair passes over the shared data; each returns what it could not store and why (each piece, an order's lines or
// a stock item, is stored whole or not at all; a pass stops at the first piece refused because a restore runs or the
// server is out of reach, and before its next piece once it is asked to stop, leaving out what that stop cut).
// Fills order code, customer and colour of every order item from its order and door data.
QStringList repairProductData(const RepairRun& run = {});
// Copies customer and colour of every order item into its production steps.
QStringList repairStepItems(const RepairRun& run = {});
// The removal roads of what an earlier version left behind: order lines whose order is gone, and
// cutting-list rows whose line is gone, each with what it holds (steps, documents, the stock it took). They
// belong to order entry; the repair pass takes them. False when one fails.
struct OrphanRemoval {
    std::function<bool()> lines;
    std::function<bool()> rows;
};
// Removes order items whose order is gone, then cutting-list rows whose order item is gone, through the
// removal roads given.
QStringList optimizeLists(const OrphanRemoval& removal, const RepairProgress& report = {});
// Rounds length and trash of every stock item at the length precision.
QStringList repairInventoryData(const RepairRun& run = {});
// Renames the old measure names of the step definitions.
QStringList migrateStepMeasures(const RepairRun& run = {});
