#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The statements of the small lookup tables of the wizards, on the default connection. Table and
// column names come from code; every value is bound.
namespace ListSql {

// Reads the text columns of the row with that id into values; false when the row is missing or the
// statement fails (values then stay as they were).
bool load(const QString& table, const QStringList& columns, int id, QStringList* values);
// INSERT when *id < 0 (then *id takes the new row's id), else UPDATE of that id; true when it ran.
bool save(const QString& table, const QStringList& columns, const QVariantList& values, int* id);
// Deletes the row of that id; true when the statement ran, also when no row matched.
bool remove(const QString& table, int id);
// The first column of every row, in the order the server returns them; empty when it fails.
QStringList column(const QString& sql, const QVariantList& values = QVariantList());

}
