/*
 * Turns a configured location into either a file path or a PostgreSQL URL, and describes it for
 * people. An empty url_ marks the SQLite form. URLs are parsed by libpq, once to check them and
 * again to pick out the parts Describe shows.
 */
#include "server/store/store_location.hpp"

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <string_view>

namespace server {
namespace {

// The fields of a connection URL that libpq understands; nullopt when it does not parse.
std::optional<std::map<std::string, std::string>> UrlFields(const std::string& url, std::string* error) {
  char* message = nullptr;
  // The unique_ptr frees libpq's array on both paths.
  std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(url.c_str(), &message),
                                                                         PQconninfoFree);
  std::map<std::string, std::string> fields;
  if (!options) {
    if (error) *error = message ? "the PostgreSQL URL does not parse" : "out of memory";
    // The error text is a separate allocation, not covered by the pointer above.
    PQfreemem(message);
    return std::nullopt;
  }
  // The array ends at a null keyword; options the URL does not set have a null value and are left
  // out.
  for (const auto* o = options.get(); o->keyword; ++o) {
    if (o->val) fields[o->keyword] = o->val;
  }
  return fields;
}

}  // namespace

StoreLocation StoreLocation::SqliteFile(std::filesystem::path file) {
  StoreLocation where;
  where.file_ = std::move(file);
  return where;
}

std::optional<StoreLocation> StoreLocation::Parse(const std::string& text, std::string& error) {
  const std::string_view t = text;
  if (t.starts_with("sqlite:")) {
    if (t.size() == 7) {
      error = "sqlite: needs a file (sqlite:PATH)";
      return std::nullopt;
    }
    // Skips the 7 characters of the prefix: sqlite:data/game.db gives data/game.db.
    return SqliteFile(std::string(t.substr(7)));
  }
  if (t.starts_with("postgresql://") || t.starts_with("postgres://")) {
    // libpq's own message may quote the URL, password and all: it is not passed on.
    std::string parseError;
    if (!UrlFields(text, &parseError)) {
      error = parseError;
      return std::nullopt;
    }
    StoreLocation where;
    where.url_ = text;
    return where;
  }
  error = "expected sqlite:PATH or postgresql://[USER[:PASSWORD]@]HOST[:PORT]/DATABASE";
  return std::nullopt;
}

// Host db1, port 5433 and database game read as "the PostgreSQL database game on db1:5433".
// Without a database name the user name stands in, which is libpq's own default.
std::string StoreLocation::Describe() const {
  if (!IsPostgres()) return "the SQLite file " + file_.string();
  auto fields = UrlFields(url_, nullptr).value_or(std::map<std::string, std::string>{});
  std::string host = fields["host"].empty() ? fields["hostaddr"] : fields["host"];
  if (host.empty()) host = "the local socket";
  // This reference stays valid although the lookups below may add keys, because std::map does not
  // move its elements.
  const std::string& port = fields["port"];
  const std::string& name = fields["dbname"].empty() ? fields["user"] : fields["dbname"];
  return "the PostgreSQL database " + (name.empty() ? std::string("(the user's)") : name) + " on " + host +
         (port.empty() ? std::string() : ":" + port);
}

}  // namespace server
