#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/log.hpp"
#include "server/store/store_location.hpp"

namespace server {

// Everything the server can be told. Values come from DIR/server.conf ("key = value" lines, '#'
// starts a comment) and then from the command line, which wins.
struct ServerSettings {
  std::filesystem::path dataDir;
  // Where accounts, purses and friends are kept: the data folder's SQLite file unless set
  // (store = sqlite:PATH or store = postgresql://...). A PostgreSQL URL may hold a password.
  std::optional<StoreLocation> store;
  std::string bindAddress = "::";  // all interfaces, IPv6 and IPv4
  std::uint16_t port = 4296;       // 0 picks a free port (tests)
  std::optional<std::uint16_t> httpPort;
  // The push channel's own port (devices wait there for their notifications); off unless given.
  std::optional<std::uint16_t> pushPort;
  // The social directory hands out tokens for any of its users: callers on this machine only,
  // unless opened.
  bool socialDirectoryOpen = false;
  std::uint32_t hashIterations = 600000;
  int workers = 0;  // sign-in workers; 0 = one per core less one, at least 1, at most 8
  std::size_t maxPendingJobs = 1024;
  int maxConnections = 0;  // 0 = sized from the descriptor limit at start (EffectiveMaxConnections)
  // Connections from one address that have not signed in yet.
  int maxUnsignedPerAddress = 32;
  // Bytes queued for one client beyond what its socket took; past that the client is dropped.
  // A race relays a few small messages per rider per second, so this is a wide margin.
  std::size_t maxOutboundBytes = 256 * 1024;
  std::chrono::milliseconds frameTimeout{10000};
  // A race's results are final at the latest this long after its start: a time trial's clock
  // runs 140 s, the other modes have no clock of their own.
  std::chrono::milliseconds timeTrialRaceTimeout{170000};
  std::chrono::milliseconds raceTimeout{300000};
  // A member reported as silent (KickPlayer) is dropped only when the server has not had a probe
  // from it for this long: clients probe every 10 s and report a member after about three of
  // their own probes without one, so a member the server still hears is not dropped by another.
  std::chrono::milliseconds silentMemberAfter{15000};
  // How many times faster than real time the game runs, for tests whose clients race on a sped-up
  // clock: the server's race clocks run that much faster too. 1 in play.
  double timeScale = 1;
  int keyBits = 4096;
  std::int64_t guestStartingCash = 50000;
  std::int64_t facebookStartingCash = 100000;
  std::int64_t personalStartingCash = 50000;
  // The purse ledger: what a client may add to its purse without a race: the day's reward once
  // per server day, and rewarded videos, each worth videoReward, at most videoRewardsPerHour of
  // them within an hour.
  std::int64_t dailyReward = 2000;
  std::int64_t videoReward = 2000;
  int videoRewardsPerHour = 10;
  // Results faster than any horse runs and gauge hits within one gauge cycle are refused. Off only
  // for tests that drive the game's clock freely, faster than any time scale, or that report
  // results at once (race_checks = no).
  bool raceChecks = true;
  int failedSignInsPerMinute = 5;
  // Friends: friendships per account, and requests one account may have open (asked by it, or of
  // it: twice as many).
  int maxFriends = 150;
  int maxOpenFriendRequests = 50;
  // Push channel tokens expire this long after they were handed out.
  std::chrono::seconds pushTokenLifetime{12 * 3600};
  // A notification for an account with no device listening waits this long for one.
  std::chrono::seconds pushKeep{300};
  // The relay: notifications one player may send in a burst, and how many a minute after it.
  int relayBurst = 40;
  int relayPerMinute = 20;
  Log::Level logLevel = Log::Level::Info;
  bool logToStderr = true;

  int EffectiveWorkers() const;
  // The time after its start at which a race's results are final, on the scaled clock.
  std::chrono::milliseconds RaceTimeoutFor(bool timeTrial) const;
  // silentMemberAfter on the scaled clock.
  std::chrono::milliseconds SilentMemberAfter() const;
  // The connection limit for a process allowed `descriptors` open files: the setting when one was
  // given (never above what the descriptors allow), else as many as they allow less a reserve for
  // the database, the log and the HTTP side services, at most 65535.
  int EffectiveMaxConnections(std::uint64_t descriptors) const;
  std::filesystem::path ConfigFile() const { return dataDir / "server.conf"; }
  std::filesystem::path PrivateKeyFile() const { return dataDir / "server_key.pem"; }
  std::filesystem::path PublicKeyFile() const { return dataDir / "PublicKey.xml"; }
  std::filesystem::path DatabaseFile() const { return dataDir / "gallopra.db"; }
  StoreLocation StoreAt() const { return store ? *store : StoreLocation::SqliteFile(DatabaseFile()); }
  std::filesystem::path LogFile() const { return dataDir / "log" / "gallopra-server.log"; }

  // Sets one setting by its config-file name; returns an error text, empty on success.
  std::string Set(const std::string& key, const std::string& value);
  // Reads DIR/server.conf if it exists; returns error texts (file:line: ...).
  std::vector<std::string> LoadConfigFile();
  // Writes a commented template when there is no config file yet.
  void WriteConfigTemplate() const;
};

// The command line of gallopra-server.
struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  std::string error;
  ServerSettings settings;

  // Reads the config file of --data before applying the other options, so they win.
  static CommandLine Parse(const std::vector<std::string>& args);
  static std::string Usage();
  static const char* Version();
};

}  // namespace server
