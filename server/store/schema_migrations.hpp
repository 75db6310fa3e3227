#pragma once
#include <span>

struct sqlite3;

namespace server {

// The database schema as numbered steps. The file's PRAGMA user_version says how many steps it
// has: step i (counting from 0) brings a file of version i to version i + 1. Each step runs once,
// in a transaction of its own together with the new version number, so a step that fails leaves
// the file as it was. Append new steps at the end; never edit or reorder one that shipped, since
// files made by earlier servers rely on it.
struct SchemaMigrations {
  // The server's own steps.
  static std::span<const char* const> Steps();
  // Brings `db` up to `steps.size()` and returns the version it had before. Throws
  // std::runtime_error when a step fails (the file keeps the last version that completed) or when
  // the file is newer than `steps` know.
  static int Apply(sqlite3* db, std::span<const char* const> steps);
  static int Version(sqlite3* db);
};

}  // namespace server
