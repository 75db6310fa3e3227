#include "server/store/pg_connection.hpp"

#include <libpq-fe.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace server {
namespace {

constexpr Oid kInt8Oid = 20;
constexpr Oid kTextOid = 25;

std::string ErrorOf(const pg_conn* conn) {
  std::string message = conn ? PQerrorMessage(conn) : "out of memory";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

}  // namespace

bool PgConnection::CanHold(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead byte: length and the smallest code point of that length (no overlong forms).
    std::size_t n = 0;
    std::uint32_t cp = 0;
    std::uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
      n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

PgResult::~PgResult() { PQclear(result_); }

std::string PgResult::CommandTag() const { return PQcmdStatus(result_); }

int PgResult::Rows() const { return PQntuples(result_); }

std::int64_t PgResult::Changed() const {
  const std::string_view text = PQcmdTuples(result_);
  std::int64_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

bool PgResult::IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

std::string PgResult::Text(int row, int column) const {
  return std::string(PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::int64_t PgResult::Int64(int row, int column) const {
  const char* text = PQgetvalue(result_, row, column);
  const auto length = static_cast<std::size_t>(PQgetlength(result_, row, column));
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text, text + length, value);
  if (ec != std::errc() || end != text + length) throw std::runtime_error("PostgreSQL returned a non-number");
  return value;
}

PgConnection::PgConnection(const std::string& url) {
  // A connection attempt gives up after ten seconds unless the URL says otherwise (libpq would
  // wait as long as TCP does); the URL's own values come after ours and win.
  const char* const keywords[] = {"connect_timeout", "dbname", nullptr};
  const char* const values[] = {"10", url.c_str(), nullptr};
  conn_ = PQconnectdbParams(keywords, values, 1);
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string message = ErrorOf(conn_);
    PQfinish(conn_);
    throw std::runtime_error("Cannot connect to PostgreSQL: " + message);
  }
  // Texts travel as UTF-8 whatever the database's default; notices stay out of stderr.
  PQsetClientEncoding(conn_, "UTF8");
  LimitStatementTime();
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() { PQfinish(conn_); }

void PgConnection::ReconnectIfLost() {
  if (inTransaction_ || PQstatus(conn_) == CONNECTION_OK) return;
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error("Lost PostgreSQL: " + ErrorOf(conn_));
  PQsetClientEncoding(conn_, "UTF8");
  LimitStatementTime();
}

void PgConnection::LimitStatementTime() {
  // A statement that waits on a lock held by a stuck server gives up after 30 s (a failure the
  // caller reports) instead of holding its player forever; a limit the URL, the user or the
  // database sets stays.
  PQclear(PQexec(conn_,
                 "SELECT set_config('statement_timeout', '30s', false) "
                 "WHERE current_setting('statement_timeout') = '0'"));
}

PgResult PgConnection::Check(pg_result* result, std::string_view what) {
  PgResult owned(result);
  const auto status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return owned;
  const char* message = result ? PQresultErrorMessage(result) : nullptr;
  std::string text = message && *message ? message : ErrorOf(conn_);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  throw std::runtime_error(std::string(what) + " failed: " + text);
}

PgResult PgConnection::Exec(std::string_view sql, std::initializer_list<PgParam> params) {
  ReconnectIfLost();
  std::vector<Oid> types;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const auto& p : params) {
    // Texts go as binary text: their length is sent, so a NUL byte cannot cut one short (the
    // server refuses it instead). Numbers go as decimal text.
    types.push_back(p.IsText() ? kTextOid : kInt8Oid);
    values.push_back(p.Value() ? p.Value()->data() : nullptr);
    lengths.push_back(p.Value() ? static_cast<int>(p.Value()->size()) : 0);
    formats.push_back(p.IsText() ? 1 : 0);
  }
  const std::string text(sql);
  return Check(PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), types.data(), values.data(),
                            lengths.data(), formats.data(), 0),
               "SQL");
}

void PgConnection::ExecScript(const char* sql) {
  ReconnectIfLost();
  Check(PQexec(conn_, sql), "SQL");
}

int PgConnection::Socket() const { return PQsocket(conn_); }

bool PgConnection::ReadInput() { return PQconsumeInput(conn_) == 1 && PQstatus(conn_) == CONNECTION_OK; }

bool PgConnection::Lost() const { return PQstatus(conn_) != CONNECTION_OK; }

std::optional<std::string> PgConnection::NextNotification(std::string_view channel) {
  while (PGnotify* n = PQnotifies(conn_)) {
    std::optional<std::string> payload;
    if (channel == n->relname) payload = n->extra;
    PQfreemem(n);
    if (payload) return payload;
  }
  return std::nullopt;
}

PgConnection::Transaction::Transaction(PgConnection& connection) : connection_(connection) {
  connection_.Exec("BEGIN");
  connection_.inTransaction_ = true;
}

PgConnection::Transaction::~Transaction() {
  if (done_) return;
  connection_.inTransaction_ = false;
  if (PQstatus(connection_.conn_) == CONNECTION_OK) PQclear(PQexec(connection_.conn_, "ROLLBACK"));
}

void PgConnection::Transaction::Commit() {
  done_ = true;
  // Still marked as in a transaction while COMMIT runs: a connection lost by then is not opened
  // again for it, so a lost transaction fails instead of "committing" on a fresh connection.
  struct Ended {
    bool& flag;
    ~Ended() { flag = false; }
  } ended{connection_.inTransaction_};
  const auto result = connection_.Exec("COMMIT");
  if (result.CommandTag() != "COMMIT") throw std::runtime_error("PostgreSQL rolled the transaction back");
}

}  // namespace server
