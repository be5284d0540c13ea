#pragma once

#include <QSqlDatabase>

namespace TestSupport {
// The statements that change data (rows, tables, a table's repair) db's session has sent so far, as the server counted
// them; -1 when they cannot be read. Compared with RecordSql::changesSent(): what passed the db layer's door.
qlonglong changesCounted(const QSqlDatabase& db = QSqlDatabase::database());
}
