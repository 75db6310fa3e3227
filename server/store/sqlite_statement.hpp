#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// A prepared SQLite statement. Values are always bound, never pasted into the SQL text.
// Failures throw std::runtime_error with SQLite's message.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::string_view value);
  SqliteStatement& BindNull(int index);
  // True while a row is available.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  std::int64_t Int64(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;
  // Error code of the last failed step (e.g. SQLITE_CONSTRAINT), 0 if none.
  int LastErrorCode() const { return lastError_; }

  // Runs SQL without parameters (schema, pragmas).
  static void Exec(sqlite3* db, const char* sql);

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int lastError_ = 0;
};

}  // namespace server
