#pragma once

#include <QString>

namespace workshop {

// Gives the database on the default connection what the screen program keeps there: the tables
// `screen`, `screen_label` with its caption row and `screen_param`, as the shipped schema defines
// them, and the column `due_day` of `step_define`. Each step adds only what is missing and runs
// whatever the others did, so a second start, or a start on a database holding part of it, changes
// nothing that exists (captions renamed since stay as they are). A table or column that exists is not
// asked for again, so a start under the workstation's account, which may not change the schema, sends
// nothing it would refuse. True when every step succeeded;
// otherwise error (when given) receives the first failure. On the connection of that name when given (one of
// the calling thread's own), otherwise on the default connection.
bool createScreenTables(QString* error = nullptr, const QString& connection = QString());

} // namespace workshop
