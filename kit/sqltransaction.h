#pragma once

#include <QSqlDatabase>

#include <functional>

// How kit code that writes several rows as one runs them: on the transaction road of the db layer,
// which installs it here when the layer is loaded (the kit lies below it). The road joins a transaction
// already open on the connection instead of beginning one, which would commit the open one.
namespace SqlTransaction {
using Road = std::function<bool(const QSqlDatabase& db, const std::function<bool()>& work)>;

void install(const Road& road);
// Runs work as one transaction on db: true when the work and the commit succeeded, else nothing of it is
// stored. Without a road installed (a program without the db layer) the work runs as it is.
bool run(const QSqlDatabase& db, const std::function<bool()>& work);
}
