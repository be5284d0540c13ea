#include "createusertables.h"

#include "shippedschema.h"

bool createUserTables()
{
    // The definitions are the shipped schema's, so the tables made here are the tables a new
    // database gets.
    return ShippedSchema::createTables({ QStringLiteral("user"), QStringLiteral("privilege"), QStringLiteral("role") });
}
