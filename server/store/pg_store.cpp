/*
 * Opens the one connection that all the stores are built on and, when asked, migrates the schema
 * before the constructor returns.
 */
#include "server/store/pg_store.hpp"

#include "server/store/pg_connection.hpp"
#include "server/store/pg_schema_migrations.hpp"

namespace server {

PgStore::PgStore(const std::string& url, bool migrate)
    : connection_(std::make_unique<PgConnection>(url)),
      accounts_(*connection_),
      friends_(*connection_),
      horses_(*connection_),
      ledger_(*connection_),
      presence_(*connection_) {
  if (migrate) PgSchemaMigrations::Apply(*connection_, PgSchemaMigrations::Steps());
}

// Defined here because the header only forward-declares PgConnection, and unique_ptr needs the
// complete type to delete it.
PgStore::~PgStore() = default;

int PgStore::SchemaVersion() { return PgSchemaMigrations::Version(*connection_); }

}  // namespace server
