#pragma once

struct sqlite3;

namespace server {

// BEGIN IMMEDIATE until Commit(); rolled back when it goes without one (a query threw, or a
// check said no).
class SqliteTransaction {
 public:
  explicit SqliteTransaction(sqlite3* db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

 private:
  sqlite3* db_;
  bool done_ = false;
};

}  // namespace server
