/*
 * Ties a SQLite write transaction to the lifetime of a C++ object.
 */
#include "server/store/sqlite_transaction.hpp"

#include <sqlite3.h>

#include "server/store/sqlite_statement.hpp"

namespace server {

SqliteTransaction::SqliteTransaction(sqlite3* db) : db_(db) { SqliteStatement::Exec(db_, "BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  // Calls SQLite directly because SqliteStatement::Exec can throw, which a destructor must not.
  if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit() {
  SqliteStatement::Exec(db_, "COMMIT");
  // Reached after COMMIT succeeds; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace server
