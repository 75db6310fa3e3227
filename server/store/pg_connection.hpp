#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace server {

// A value bound to $1, $2, ... of a PostgreSQL statement: a number, a text, or NULL. Values are
// always sent apart from the SQL text, never pasted into it.
class PgParam {
 public:
  PgParam(std::int64_t value) : value_(std::to_string(value)), text_(false) {}  // NOLINT: implicit by design
  PgParam(std::string_view value) : value_(value), text_(true) {}               // NOLINT: implicit by design
  PgParam(std::nullopt_t) : text_(true) {}                                      // NOLINT: implicit by design

  const std::optional<std::string>& Value() const { return value_; }
  bool IsText() const { return text_; }

 private:
  std::optional<std::string> value_;
  bool text_;
};

// The rows a statement returned (text format).
class PgResult {
 public:
  explicit PgResult(pg_result* result) : result_(result) {}
  ~PgResult();
  PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  PgResult& operator=(PgResult&&) = delete;
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;

  int Rows() const;
  // "COMMIT", "INSERT 0 1", ...
  std::string CommandTag() const;
  // Rows an INSERT, UPDATE or DELETE touched.
  std::int64_t Changed() const;
  bool IsNull(int row, int column) const;
  std::string Text(int row, int column) const;
  // Throws std::runtime_error when the field is not a whole number.
  std::int64_t Int64(int row, int column) const;

 private:
  pg_result* result_;
};

// One connection to a PostgreSQL database through libpq. Used by one thread at a time. A
// connection the server lost is opened again before the next statement outside a transaction.
// Failures throw std::runtime_error with PostgreSQL's message (which never holds the password).
class PgConnection {
 public:
  // `url` is a postgresql:// connection URL (or any libpq connection string).
  explicit PgConnection(const std::string& url);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // False for text PostgreSQL cannot hold (bad UTF-8, a NUL byte): no stored text equals it, so a
  // lookup of it finds nothing, where a statement would fail.
  static bool CanHold(std::string_view text);

  // Runs one statement with `params` bound to $1, $2, ...
  PgResult Exec(std::string_view sql, std::initializer_list<PgParam> params = {});
  // Runs SQL without parameters, several statements at once allowed (schema steps).
  void ExecScript(const char* sql);

  // For a connection that LISTENs: its socket, to wait on; ReadInput() takes what arrived (false
  // when the connection is lost), then NextNotification() gives each NOTIFY payload on `channel`
  // (others are dropped) until there is none.
  int Socket() const;
  bool ReadInput();
  std::optional<std::string> NextNotification(std::string_view channel);
  bool Lost() const;

  // BEGIN until Commit(); rolled back when it goes without one.
  class Transaction {
   public:
    explicit Transaction(PgConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

   private:
    PgConnection& connection_;
    bool done_ = false;
  };

 private:
  void ReconnectIfLost();
  void LimitStatementTime();
  PgResult Check(pg_result* result, std::string_view what);

  pg_conn* conn_ = nullptr;
  bool inTransaction_ = false;
};

}  // namespace server
