#pragma once
#include <span>

namespace server {

class PgConnection;

// The PostgreSQL schema as numbered steps, the same tables as the SQLite file's steps 1-3. The
// table schema_migrations lists the steps a database has, one row each. Each step runs once, in a
// transaction of its own together with its row, so a step that fails leaves the database as it
// was. Servers starting at once on one database take turns (an advisory lock), so a step never
// runs twice. Append new steps at the end; never edit or reorder one that shipped.
struct PgSchemaMigrations {
  static std::span<const char* const> Steps();
  // Brings the database up to `steps.size()` and returns the version it had before. Throws
  // std::runtime_error when a step fails or when the database is newer than `steps` know.
  static int Apply(PgConnection& connection, std::span<const char* const> steps);
  static int Version(PgConnection& connection);
};

}  // namespace server
