/*
 * Wraps one SQLite statement from prepare to finalize. A caller binds values, steps through rows
 * and reads columns of the current row; failures become exceptions.
 */
#include "server/store/sqlite_statement.hpp"

#include <sqlite3.h>

#include <stdexcept>

namespace server {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("SQL prepare failed: ") + sqlite3_errmsg(db));
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

// Parameter indexes start at 1, unlike the column indexes of the readers, which start at 0.
// Returning the statement lets calls be chained.
SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db_));
  }
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  return *this;
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The low byte is the primary code: a unique violation, 2067, becomes 19, SQLITE_CONSTRAINT.
  lastError_ = rc & 0xFF;
  // Copied first, because later calls on the connection may overwrite its message.
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  throw std::runtime_error("SQL step failed: " + message);
}

// Steps to the end, since a write still in progress would make a following COMMIT fail.
void SqliteStatement::Run() {
  while (Step()) {
  }
}

std::int64_t SqliteStatement::Int64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The byte count keeps text with embedded zero bytes whole. NULL becomes an empty string, so
  // IsNull is needed to tell the two apart.
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

void SqliteStatement::Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    // SQLite allocated the message, so it is released with sqlite3_free after the copy.
    sqlite3_free(error);
    throw std::runtime_error("SQL failed: " + message);
  }
}

}  // namespace server
