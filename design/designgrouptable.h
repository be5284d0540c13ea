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
}
