#pragma once

// Creates the access tables `user`, `privilege` and `role` where they are missing; stops at
// the first statement that fails. Writes no row.
bool createUserTables();
