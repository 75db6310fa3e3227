#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace server {

// Where the server keeps its data: a SQLite file ("sqlite:PATH") or a PostgreSQL database
// ("postgresql://..." or "postgres://..."). A PostgreSQL URL may carry a password: it is a secret,
// so only Describe() (host and database name) is ever logged or shown.
class StoreLocation {
 public:
  static StoreLocation SqliteFile(std::filesystem::path file);
  // Nullopt with `error` set when `text` is neither form or the URL does not parse; the error
  // never repeats the text.
  static std::optional<StoreLocation> Parse(const std::string& text, std::string& error);

  bool IsPostgres() const { return !url_.empty(); }
  const std::filesystem::path& File() const { return file_; }
  // The whole connection URL, for libpq only.
  const std::string& Url() const { return url_; }
  // "the SQLite file PATH" or "the PostgreSQL database NAME on HOST:PORT".
  std::string Describe() const;

 private:
  std::filesystem::path file_;
  std::string url_;
};

}  // namespace server
