#include "fuzz/server_harness.hpp"

#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/file_io.hpp"
#include "crypto/password_hash.hpp"
#include "crypto/rsa_private_key.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/temp_folder.hpp"
#include "net/message.hpp"
#include "net/tags.hpp"
#include "server/log.hpp"
#include "server/plugins/dispatcher.hpp"
#include "server/plugins/friend_plugin.hpp"
#include "server/plugins/login_plugin.hpp"
#include "server/plugins/purse_book.hpp"
#include "server/plugins/purse_ledger.hpp"
#include "server/plugins/racing_plugin.hpp"
#include "server/plugins/room_plugin.hpp"
#include "server/presence.hpp"
#include "server/server_context.hpp"
#include "server/server_settings.hpp"
#include "server/session.hpp"
#include "server/session_host.hpp"
#include "server/session_registry.hpp"
#include "server/store/account_store.hpp"
#include "server/store/database.hpp"
#include "server/store/sqlite_statement.hpp"
#include "server/store/sqlite_store.hpp"
#include "server/worker_pool.hpp"

namespace fuzzserver {
namespace {

// The fewest the hash allows: what is fuzzed is the handling, not the hash.
constexpr std::uint32_t kHashIterations = 1;

// What every input shares: the key, the accounts' password hash, the settings, and the database
// and worker threads (made once: a thread per input costs more than the input under ASan). The
// database is emptied after each input.
struct Shared {
  crypto::RsaPrivateKey key;
  std::string passwordHash;
  server::ServerSettings settings;
  std::unique_ptr<server::WorkerPool> workers;
  std::unique_ptr<server::Database> database;

  static Shared& Get() {
    static Shared shared = [] {
      const auto pem = base::ReadWholeFile(std::string(GALLOPRA_SOURCE_DIR) + "/fuzz/data/fuzz_rsa1024_key.pem");
      FUZZ_CHECK(pem.has_value());
      const std::string password = kPassword;
      Shared s{crypto::RsaPrivateKey::FromPem(*pem),
               crypto::PasswordHash::Hash(
                   std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()), kHashIterations),
               {},
               nullptr,
               std::make_unique<server::Database>()};
      s.settings.hashIterations = kHashIterations;
      s.settings.logToStderr = false;
      s.workers = std::make_unique<server::WorkerPool>(1, s.settings.maxPendingJobs);
      // An in-memory database; Open also touches a file of that name, so it is opened from the
      // run's own folder.
      char cwd[PATH_MAX];
      FUZZ_CHECK(::getcwd(cwd, sizeof cwd) != nullptr);
      FUZZ_CHECK(::chdir(FuzzTempFolder().c_str()) == 0);
      s.database->Open(":memory:");
      FUZZ_CHECK(::chdir(cwd) == 0);
      return s;
    }();
    return shared;
  }
};

// One input's server. The io_context comes first so that it goes last: the handlers it still
// holds (waits on timers) are destroyed after the plug-ins that own those timers have cancelled
// them.
class World : private server::SessionHost {
 public:
  World()
      : workers_(*Shared::Get().workers),
        database_(*Shared::Get().database),
        dispatcher_(std::make_unique<server::Dispatcher>(log_)),
        sessions_(std::make_unique<server::SessionRegistry>(*dispatcher_)),
        presence_(io_, database_, *sessions_, log_),
        context_{log_, database_, workers_, *sessions_, Shared::Get().settings, io_, presence_, &Shared::Get().key} {
    log_.SetStderr(false);
    // GALLOPRA_FUZZ_LOG=1 shows the server's log, for following one input by hand.
    static const bool show = std::getenv("GALLOPRA_FUZZ_LOG") != nullptr;
    log_.SetSink([](server::Log::Level level, std::string_view line) {
      if (show) std::fprintf(stderr, "server: %.*s\n", static_cast<int>(line.size()), line.data());
      // Anything but a malformed payload escaping a handler is a fault of the plug-in.
      if (level == server::Log::Level::Error && line.find(" plug-in failed on tag ") != std::string_view::npos) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::abort();
      }
    });
    AddAccounts();
    auto rooms = std::make_unique<server::RoomPlugin>(context_);
    rooms_ = rooms.get();
    const auto& settings = Shared::Get().settings;
    ledger_ = std::make_unique<server::PurseLedger>(
        context_, server::PurseBook::Rules{.dailyReward = settings.dailyReward,
                                           .videoReward = settings.videoReward,
                                           .videosPerWindow = settings.videoRewardsPerHour,
                                           .videoWindow = std::chrono::hours(1)});
    auto racing = std::make_unique<server::RacingPlugin>(context_, *rooms, *ledger_);
    dispatcher_->Register(std::make_unique<server::LoginPlugin>(context_, *ledger_));
    dispatcher_->Register(std::make_unique<server::FriendPlugin>(context_, nullptr));
    dispatcher_->Register(std::move(rooms));
    dispatcher_->Register(std::move(racing));
    for (int i = 0; i < kConnections; ++i) {
      auto id = sessions_->AllocateId();
      FUZZ_CHECK(id.has_value());
      auto session =
          std::make_shared<server::Session>(asio::ip::tcp::socket(io_), *id, static_cast<server::SessionHost&>(*this));
      sessions_->Add(session);
      connections_.push_back(session);
    }
  }

  ~World() override {
    // As the server stops: every connection ends, then what that started finishes.
    for (auto& s : connections_) s->Stop("the server is shutting down");
    // With every connection gone nothing may be left to wait for: no race, no timer, no database
    // or worker job. (A job still in flight would also outlive the io_context it reports to.)
    if (io_.stopped()) io_.restart();
    io_.run_for(std::chrono::seconds(10));
    FUZZ_CHECK(io_.stopped());             // work left behind by connections that have all ended
    FUZZ_CHECK(rooms_->RoomCount() == 0);  // a room outlives all its members
    FUZZ_CHECK(sessions_->Count() == 0);
    connections_.clear();
    dispatcher_.reset();
    sessions_.reset();
    EmptyDatabase();
  }

  std::int64_t AccountId(int connection) const { return accountIds_[connection]; }

  void SignIn(int connection) {
    auto& session = *connections_[connection];
    const std::string name = "rider" + std::to_string(connection);
    const auto result = sessions_->SignIn(
        session, server::SignedInAccount{accountIds_[connection], name, server::AccountKind::Personal, "", name});
    FUZZ_CHECK(result == server::SessionRegistry::SignInResult::SignedIn);
  }

  void Deliver(int connection, const net::Message& message) {
    auto& session = connections_[connection];
    if (session->Stopped()) return;
    sessions_->Touch(*session);
    // As the server does: the at-once path first, the coroutine for what it leaves.
    if (dispatcher_->DispatchNow(*session, message)) {
      if (io_.stopped()) io_.restart();
      io_.poll();
      return;
    }
    bool done = false;
    asio::co_spawn(io_, dispatcher_->Dispatch(*session, message), [&done](std::exception_ptr e) {
      // The dispatcher catches what handlers throw; nothing may reach the session's read loop.
      FUZZ_CHECK(!e);
      done = true;
    });
    RunUntil(done);
    // What the handler left ready to run (posted stops, spawned notices); work those started on
    // the database may still be under way when the next message comes, as on a real server.
    if (io_.stopped()) io_.restart();
    io_.poll();
  }

 private:
  // SessionHost: what the server does for its sessions.
  asio::awaitable<void> OnMessage(server::Session& session, const net::Message& message) override {
    co_await dispatcher_->Dispatch(session, message);
  }
  void OnStopped(server::Session& session, const std::string&) override {
    sessions_->Remove(session);
    dispatcher_->NotifyClosed(session);
  }
  server::Log& SessionLog() override { return log_; }
  std::chrono::milliseconds FrameTimeout() const override { return Shared::Get().settings.frameTimeout; }
  std::size_t MaxOutboundBytes() const override { return Shared::Get().settings.maxOutboundBytes; }

  void AddAccounts() {
    for (int i = 0; i < kConnections; ++i) {
      server::Account account;
      account.userName = "rider" + std::to_string(i);
      account.displayName = account.userName;
      account.passwordHash = Shared::Get().passwordHash;
      account.cash = 50000;
      const auto result = database_.RunNow([&](server::Store& store) { return store.Accounts().Create(account); });
      FUZZ_CHECK(result == server::AccountStore::CreateResult::Created);
      accountIds_.push_back(account.id);
    }
  }

  // Every row of every table goes (the schema stays), and the row ids start again at 1.
  void EmptyDatabase() {
    database_.RunNow([](server::Store& store) {
      sqlite3* db = static_cast<server::SqliteStore&>(store).Connection();
      std::vector<std::string> tables;
      {
        server::SqliteStatement list(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (list.Step()) tables.push_back(list.Text(0));
      }
      server::SqliteStatement::Exec(db, "PRAGMA foreign_keys=OFF");
      for (const auto& table : tables) {
        if (table == "sqlite_sequence") continue;
        server::SqliteStatement::Exec(db, ("DELETE FROM \"" + table + "\"").c_str());
      }
      for (const auto& table : tables) {
        if (table == "sqlite_sequence") server::SqliteStatement::Exec(db, "DELETE FROM sqlite_sequence");
      }
      server::SqliteStatement::Exec(db, "PRAGMA foreign_keys=ON");
      return 0;
    });
  }

  void RunUntil(const bool& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done) {
      if (io_.stopped()) io_.restart();
      io_.run_one_for(std::chrono::milliseconds(100));
      FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);  // a handler that never ends
    }
  }

  asio::io_context io_;
  server::Log log_;
  server::WorkerPool& workers_;
  server::Database& database_;
  std::unique_ptr<server::Dispatcher> dispatcher_;
  std::unique_ptr<server::SessionRegistry> sessions_;
  server::Presence presence_;  // one server on a SQLite file: sign-ins are claimed from the registry
  server::ServerContext context_;
  std::unique_ptr<server::PurseLedger> ledger_;  // before the plug-ins that use it, after the context
  std::vector<std::shared_ptr<server::Session>> connections_;
  std::vector<std::int64_t> accountIds_;
  const server::RoomPlugin* rooms_ = nullptr;  // owned by the dispatcher
};

}  // namespace

int Run(std::uint8_t ownPlugin, const std::uint8_t* data, std::size_t size) {
  Shared::Get();
  if (size == 0) return 0;
  World world;
  for (int i = 0; i < kConnections; ++i) {
    if (data[0] & (1u << i)) world.SignIn(i);
  }
  std::size_t at = 1;
  // A bound on messages per input keeps each run short; the fuzzer finds longer stories by
  // chaining what it keeps.
  for (int count = 0; count < 64 && at + 4 <= size; ++count) {
    const std::uint8_t head = data[at];
    const std::uint8_t subject = data[at + 1];
    std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    at += 4;
    length = std::min(length, size - at);
    const int connection = (head & 3) == 3 ? 0 : head & 3;
    const std::uint8_t plugin = (ownPlugin + ((head >> 2) & 3)) % 4;
    const auto tag = static_cast<std::uint16_t>(plugin * net::Tags::TagsPerPlugin + subject);
    const net::Message message(tag, std::vector<std::uint8_t>(data + at, data + at + length));
    at += length;
    world.Deliver(connection, message);
  }
  return 0;
}

}  // namespace fuzzserver
