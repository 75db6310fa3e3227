/*
 * Brings the game server up, admits its connections and takes it down again. Start opens the
 * ports, key and database and builds the plug-ins before it launches the thread that runs io_.
 * There AcceptLoop turns each admitted connection into a Session, whose messages come back through
 * OnMessage or OnMessageNow to the dispatcher and whose end arrives in OnStopped. Stop undoes this
 * in turn: HTTP, then the network thread, then the workers, presence and database.
 */
#include "server/server.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>

#include "crypto/password_hash.hpp"
#include "server/plugins/friend_plugin.hpp"
#include "server/plugins/login_plugin.hpp"
#include "server/plugins/purse_ledger.hpp"
#include "server/plugins/racing_plugin.hpp"
#include "server/plugins/room_plugin.hpp"
#include "server/server_keys.hpp"
#include "server/session.hpp"
#include "server/store/horse_store.hpp"
#include "server/web/push_routes.hpp"
#include "server/web/server_clock.hpp"

namespace server {

Server::Server(ServerSettings settings)
    : settings_(std::move(settings)),
      acceptor_(io_),
      workers_(settings_.EffectiveWorkers(), settings_.maxPendingJobs),
      dispatcher_(log_),
      sessions_(dispatcher_),
      presence_(io_, database_, sessions_, log_),
      http_(log_),
      context_{log_, database_, workers_, sessions_, settings_, io_, presence_, nullptr} {
  log_.SetStderr(settings_.logToStderr);
  log_.SetMinimumLevel(settings_.logLevel);
}

// Does nothing after an explicit Stop, or when Start never got as far as setting started_.
Server::~Server() { Stop(); }

void Server::AddPlugin(std::unique_ptr<Plugin> plugin) {
  if (started_) throw std::logic_error("Server::AddPlugin must come before Start()");
  dispatcher_.Register(std::move(plugin));
}

// The one list of the server's plug-ins; each tag range adds its line here.
void Server::RegisterPlugins() {
  ledger_ = std::make_unique<PurseLedger>(context_, PurseBook::Rules{.dailyReward = settings_.dailyReward,
                                                                     .videoReward = settings_.videoReward,
                                                                     .videosPerWindow = settings_.videoRewardsPerHour,
                                                                     .videoWindow = std::chrono::hours(1)});
  auto login = std::make_unique<LoginPlugin>(context_, *ledger_);
  // The dispatcher takes ownership on the next line; this plain pointer stays for the PushService
  // that Start makes later.
  login_ = login.get();
  dispatcher_.Register(std::move(login));
  // social_ is null when no HTTP port is set, so FriendPlugin is handed a null pointer then.
  dispatcher_.Register(std::make_unique<FriendPlugin>(context_, social_.get()));
  auto rooms = std::make_unique<RoomPlugin>(context_);
  // Must come before `rooms` is moved from. The move hands over the pointer only, so the reference
  // racing gets still names the same RoomPlugin.
  auto racing = std::make_unique<RacingPlugin>(context_, *rooms, *ledger_);
  dispatcher_.Register(std::move(rooms));
  dispatcher_.Register(std::move(racing));
}

void Server::PrepareDataFolder() {
  namespace fs = std::filesystem;
  if (settings_.dataDir.empty()) throw std::runtime_error("No data folder given (--data DIR)");
  std::error_code ec;
  if (!fs::exists(settings_.dataDir, ec)) {
    fs::create_directories(settings_.dataDir, ec);
    if (ec)
      throw std::runtime_error("Cannot create the data folder " + settings_.dataDir.string() + ": " + ec.message());
    // The folder holds the private key and the password hashes.
    ::chmod(settings_.dataDir.c_str(), 0700);
  } else if (!fs::is_directory(settings_.dataDir, ec)) {
    throw std::runtime_error("The data folder " + settings_.dataDir.string() + " is not a folder");
  }
  log_.OpenFile(settings_.LogFile());
  settings_.WriteConfigTemplate();
}

// Runs once per object: started_ stays true after Stop, so a stopped server cannot be started
// again.
void Server::Start() {
  if (started_) throw std::logic_error("Server::Start called twice");
  PrepareDataFolder();
  if (settings_.hashIterations < crypto::PasswordHash::DefaultIterations) {
    log_.Warning("password hashes use " + std::to_string(settings_.hashIterations) +
                 " iterations, fewer than the recommended " + std::to_string(crypto::PasswordHash::DefaultIterations) +
                 ": fit for tests only");
  }
  RaiseDescriptorLimit();
  // The ports first: a server that cannot listen has no use for a key pair, and making one takes
  // a while.
  Listen();
  try {
    // Only takes the port, so that a busy one fails early; requests are served from http_.Serve
    // below, once the routes are in place.
    if (settings_.httpPort) http_.Bind(settings_.bindAddress, *settings_.httpPort);
    key_.emplace(ServerKeys::LoadOrCreate(settings_, log_));
    // Set before RegisterPlugins, which hands context_ to the plug-ins; until here the pointer is
    // null.
    context_.key = &*key_;
    const auto store = settings_.StoreAt();
    database_.Open(store);
    log_.Info("accounts are kept in " + store.Describe());
    // Uses port_, the port really bound, which differs from settings_.port when that is 0.
    presence_.Start(store, settings_.bindAddress + ":" + std::to_string(port_));
    // Has to exist before RegisterPlugins, which passes its pointer to FriendPlugin.
    if (settings_.httpPort) social_ = std::make_unique<SocialDirectory>(settings_.dataDir, log_);
    RegisterPlugins();
    // Also made when only HTTP is on, because PushRoutes needs it; the channel's own port opens
    // only if pushPort is set.
    if (settings_.httpPort || settings_.pushPort) push_ = std::make_unique<PushService>(context_, *login_);
    if (settings_.pushPort) push_->Listen(settings_.bindAddress, *settings_.pushPort);
  } catch (...) {
    // started_ is still false, so Stop would return at once; the game port opened by Listen is
    // closed by hand.
    std::error_code ignored;
    acceptor_.close(ignored);
    throw;
  }
  started_ = true;
  // Keeps io_.run() from returning whenever nothing is pending. Stop drops the guard so that the
  // thread can end.
  work_.emplace(asio::make_work_guard(io_));
  asio::co_spawn(io_, AcceptLoop(), asio::detached);
  ioThread_ = std::thread([this] {
    io_.run();
    // A thread can't be joined with a time limit, so the end of run() is announced through this
    // flag, which Stop waits on for a bounded time.
    std::lock_guard lock(ioDoneMutex_);
    ioDone_ = true;
    ioDoneChanged_.notify_all();
  });
  if (settings_.httpPort) {
    try {
      social_->AddRoutes(http_, settings_.socialDirectoryOpen);
      PushRoutes::Add(http_, *push_);
      ServerClock::AddRoutes(http_);
      promotion_ = std::make_unique<PromotionFeed>(settings_.dataDir, log_);
      promotion_->AddRoutes(http_);
      http_.Serve();
      log_.Info("HTTP services listening on " + settings_.bindAddress + " port " + std::to_string(http_.Port()));
    } catch (...) {
      // The network thread is already running here, so a failure needs the whole shutdown, which
      // joins it, and not just a closed acceptor.
      Stop();
      throw;
    }
  }
  if (PushPort())
    log_.Info("push channel listening on " + settings_.bindAddress + " port " + std::to_string(*PushPort()));
  log_.Info("Game server listening on " + settings_.bindAddress + " port " + std::to_string(port_) + " (" +
            std::to_string(workers_.Threads()) + " sign-in workers)");
}

// Every connection is a descriptor: the soft limit goes up to the hard one, and the connection
// limit is sized from what that allows.
void Server::RaiseDescriptorLimit() {
  rlimit limit{};
  std::uint64_t soft = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    const auto before = limit.rlim_cur;
    if (limit.rlim_cur != limit.rlim_max) {
      rlimit raised = limit;
      raised.rlim_cur = limit.rlim_max;
      // `limit` takes the new value only if the call succeeded, so `soft` below is the limit in
      // force. With soft 1024 and hard 4096, that is 4096 after success and 1024 after a refusal.
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    soft = limit.rlim_cur;
    auto text = [](rlim_t v) { return v == RLIM_INFINITY ? std::string("unlimited") : std::to_string(v); };
    log_.Info("open file limit: soft " + text(before) + " raised to " + text(limit.rlim_cur) + ", hard " +
              text(limit.rlim_max));
  } else {
    log_.Warning("could not read the open file limit; assuming 1024");
  }
  maxConnections_ = settings_.EffectiveMaxConnections(soft);
  if (settings_.maxConnections > maxConnections_) {
    log_.Warning("max_connections " + std::to_string(settings_.maxConnections) +
                 " is more than the open file limit allows; using " + std::to_string(maxConnections_));
  }
  log_.Info("serving at most " + std::to_string(maxConnections_) + " connections");
}

void Server::Listen() {
  std::error_code ec;
  const auto address = asio::ip::make_address(settings_.bindAddress, ec);
  if (ec) throw std::runtime_error("Bad listen address \"" + settings_.bindAddress + "\": " + ec.message());
  // Each step runs only while `e` is clear. A failure closes the acceptor again, since the second
  // attempt below could not open one that is already open.
  auto open = [&](const asio::ip::address& a) {
    std::error_code e;
    const asio::ip::tcp::endpoint endpoint(a, settings_.port);
    acceptor_.open(endpoint.protocol(), e);
    if (!e) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), e);
    // Must be set before bind. With it off, a socket on the IPv6 wildcard address takes IPv4
    // connections as well.
    if (!e && a.is_v6() && a.is_unspecified()) acceptor_.set_option(asio::ip::v6_only(false), e);
    if (!e) acceptor_.bind(endpoint, e);
    if (!e) acceptor_.listen(asio::socket_base::max_listen_connections, e);
    if (e) {
      std::error_code ignored;
      acceptor_.close(ignored);
    }
    return e;
  };
  ec = open(address);
  if (ec && address.is_v6() && address.is_unspecified()) {
    // No IPv6 on this machine: every IPv4 interface then.
    ec = open(asio::ip::address_v4::any());
  }
  if (ec) {
    throw std::runtime_error("Cannot listen on " + settings_.bindAddress + " port " + std::to_string(settings_.port) +
                             ": " + ec.message());
  }
  // Read back from the socket, since the system picks the port when the setting is 0.
  port_ = acceptor_.local_endpoint().port();
}

asio::awaitable<void> Server::AcceptLoop() {
  for (;;) {
    std::error_code ec;
    asio::ip::tcp::socket socket = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    // Stop closes the acceptor on this same thread. The is_open test also catches an accept that
    // had succeeded just before the close but resumes after it.
    if (!acceptor_.is_open() || ec == asio::error::operation_aborted) co_return;
    if (ec) {
      log_.Warning("accept failed: " + ec.message());
      // Out of descriptors and the like: give it a moment instead of spinning.
      asio::steady_timer pause(io_, std::chrono::milliseconds(100));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    std::error_code ignored;
    // The peer may be gone already. The error code overload keeps that from throwing, which would
    // end this loop, and asio::detached would drop the exception unseen.
    const std::string host = Session::HostOf(socket.remote_endpoint(ignored));
    // Tested before the server's total, so an address at its own limit cannot push out somebody
    // else's waiting connection. With a limit of 16, the seventeenth unsigned connection is
    // closed.
    if (sessions_.UnsignedFrom(host) >= settings_.maxUnsignedPerAddress) {
      NoteRefused(host, std::to_string(settings_.maxUnsignedPerAddress) + " connections from there have not signed in");
      socket.close(ignored);
      continue;
    }
    if (static_cast<int>(sessions_.Count()) >= maxConnections_) {
      // Full: the connection that has waited longest without signing in makes room; players who
      // signed in are never dropped for a newcomer.
      if (auto idle = sessions_.LongestIdleUnsigned()) {
        idle->Stop("dropped to make room: the server is full and it had not signed in");
      } else {
        NoteRefused(host, std::to_string(maxConnections_) + " connections already, all signed in");
        socket.close(ignored);
        continue;
      }
    }
    const auto id = sessions_.AllocateId();
    if (!id) {
      socket.close(ignored);
      continue;
    }
    auto session = std::make_shared<Session>(std::move(socket), *id, static_cast<SessionHost&>(*this));
    // Added before Start, so the session is already listed when its first message reaches
    // OnMessage.
    sessions_.Add(session);
    log_.Info("client " + std::to_string(*id) + " connected from " + session->PeerAddress());
    session->Start();
  }
}

void Server::NoteRefused(const std::string& host, const std::string& why) {
  // A flood of refusals writes a line a second with their count, not one line each.
  ++refused_;
  const auto now = std::chrono::steady_clock::now();
  // If 500 refusals follow within a second of the last line, they are only counted; the next one
  // after that second writes 501, with its own host and reason. Until such a refusal comes, the
  // count stays unwritten.
  if (now - lastRefusalLog_ < std::chrono::seconds(1)) return;
  log_.Warning("refused " + std::to_string(refused_) + " connection(s), the last from " + host + ": " + why);
  refused_ = 0;
  lastRefusalLog_ = now;
}

asio::awaitable<void> Server::OnMessage(Session& session, const net::Message& message) {
  sessions_.Touch(session);
  co_await dispatcher_.Dispatch(session, message);
}

// The same path as OnMessage but without a coroutine; the dispatcher's answer is passed back
// unchanged.
bool Server::OnMessageNow(Session& session, const net::Message& message) {
  sessions_.Touch(session);
  return dispatcher_.DispatchNow(session, message);
}

void Server::OnStopped(Session& session, const std::string& reason) {
  log_.Info("client " + std::to_string(session.Id()) + " disconnected: " + reason);
  // Taken off the list first, so whatever reacts to NotifyClosed no longer finds this session
  // there.
  sessions_.Remove(session);
  dispatcher_.NotifyClosed(session);
}

std::optional<std::uint16_t> Server::PushPort() const {
  // Both tests are needed: push_ also exists when only HTTP is configured, and then it has no port
  // open.
  if (!push_ || !settings_.pushPort) return std::nullopt;
  return push_->Port();
}

std::optional<std::uint16_t> Server::HttpPort() const {
  if (!settings_.httpPort) return std::nullopt;
  return http_.Port();
}

void Server::Stop() {
  if (!started_ || stopped_) return;
  stopped_ = true;
  // HTTP stops first, while the network thread still runs: token and relay requests wait there for
  // their answers.
  http_.Stop();
  // Posted because the acceptor, the push connections and the sessions are used on the network
  // thread.
  asio::post(io_, [this] {
    std::error_code ignored;
    acceptor_.close(ignored);
    if (push_) push_->Close();
    sessions_.ForEach([](Session& s) { s.Stop("the server is shutting down"); });
  });
  work_.reset();
  {
    // Sessions finish what they await (a hash, a write) and end; give them a while.
    std::unique_lock lock(ioDoneMutex_);
    // The predicate covers a thread that finished before this wait began, whose notification would
    // otherwise be missed.
    if (!ioDoneChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return ioDone_; })) {
      log_.Warning("connections did not end within 10 s; stopping anyway");
      // Makes run() return with work still pending; without it the join below could wait forever.
      io_.stop();
    }
  }
  ioThread_.join();
  // From here no handler runs on io_. The database closes last, after the workers and presence_,
  // which was built on it.
  workers_.Stop();
  presence_.Stop();
  database_.Close();
  log_.Info("Game server stopped");
}

}  // namespace server
