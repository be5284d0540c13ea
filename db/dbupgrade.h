#pragma once

#include <QString>

class QWidget;

// The schema version this program expects of the shared database.
constexpr int CurrentSchemaVersion = 4;

// Key of the `parameter` row that records the schema version the database has been brought to.
QString schemaVersionKey();

// The schema version recorded in the database on the default connection; 0 when none is recorded.
int databaseSchemaVersion();

// Brings the database on the default connection to the current schema. Every step looks at the
// schema first and alters only what is missing or of an older type, so a run on a current database
// changes nothing and a second run is harmless. When every step succeeded the version is recorded
// in the database (and for this user) and true is returned.
bool upgradeDatabaseSchema();

// Runs upgradeDatabaseSchema when the database records an older schema version than the current one.
void upgradeDatabaseIfOld();

// Repair passes over the shared data; each shows a progress dialog owned by parent.
// Fills order code, customer and colour of every order item from its order and door data.
void repairProductData(QWidget* parent);
// Copies customer and colour of every order item into its production steps.
void repairStepItems(QWidget* parent);
// Deletes order items whose order is gone, then cutting-list rows whose order item is gone.
void optimizeLists(QWidget* parent);
// Rounds length and trash of every stock item at the length precision.
void repairInventoryData(QWidget* parent);
// Renames the old measure names of the step definitions.
void migrateStepMeasures(QWidget* parent);
