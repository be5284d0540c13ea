#pragma once

#include <QString>
#include <QStringList>

// Table `design_group`: the design group tree, one row per node and column in pre-order, the
// invisible root (the header) first. Statements run on the default connection.
namespace DesignGroupTable {
// The stored tree as indented text: a line per node, four spaces per level below the top,
// each column text followed by three tabs. Empty when the table can't be read.
QString toIndentedText();
// The name of every row as stored, the header row's name first.
QStringList names();
// The first name of names() that is not empty; empty when there is none.
QString firstName();
bool insertRow(int rowNum, int columnNum, int parentRow, const QString& name, int level);
bool deleteAll();
// The transaction of a save, on the db layer's road: begun, or joined inside a caller's transaction, then
// committed or rolled back; each ends the innermost one begun here. The table is InnoDB wherever the schema
// is current (the upgrade converts it), so the begin changes no engine: that statement would commit a
// caller's open transaction halfway.
bool beginTransaction();
bool commit();
bool rollback();
}
