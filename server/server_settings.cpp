#include "server/server_settings.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <thread>

namespace server {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out, T min, T max) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
  out = value;
  return true;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Command-line option -> config key.
const std::map<std::string, std::string>& OptionKeys() {
  static const std::map<std::string, std::string> keys = {
      {"--port", "port"},
      {"--http-port", "http_port"},
      {"--push-port", "push_port"},
      {"--bind", "bind"},
      {"--social-directory-open", "social_directory_open"},
      {"--hash-iterations", "hash_iterations"},
      {"--workers", "workers"},
      {"--max-connections", "max_connections"},
      {"--max-unsigned-per-address", "max_unsigned_per_address"},
      {"--max-outbound-kib", "max_outbound_kib"},
      {"--frame-timeout-ms", "frame_timeout_ms"},
      {"--log-level", "log_level"},
      {"--time-scale", "time_scale"},
      {"--store", "store"},
      {"--race-checks", "race_checks"},
  };
  return keys;
}

}  // namespace

int ServerSettings::EffectiveWorkers() const {
  if (workers > 0) return workers;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 8);
}

std::chrono::milliseconds ServerSettings::RaceTimeoutFor(bool timeTrial) const {
  const auto timeout = timeTrial ? timeTrialRaceTimeout : raceTimeout;
  return std::chrono::milliseconds(static_cast<std::int64_t>(static_cast<double>(timeout.count()) / timeScale));
}

std::chrono::milliseconds ServerSettings::SilentMemberAfter() const {
  return std::chrono::milliseconds(
      static_cast<std::int64_t>(static_cast<double>(silentMemberAfter.count()) / timeScale));
}

int ServerSettings::EffectiveMaxConnections(std::uint64_t descriptors) const {
  constexpr std::uint64_t kReserve = 256;
  const std::uint64_t room = descriptors > kReserve + 16 ? descriptors - kReserve : 16;
  const std::uint64_t limit = std::min<std::uint64_t>(room, 65535);
  if (maxConnections > 0)
    return static_cast<int>(std::min<std::uint64_t>(limit, static_cast<std::uint64_t>(maxConnections)));
  return static_cast<int>(limit);
}

std::string ServerSettings::Set(const std::string& key, const std::string& value) {
  auto bad = [&](const char* what) { return "bad value \"" + value + "\" for " + key + ": " + what; };
  std::uint16_t u16 = 0;
  if (key == "store") {
    // The value is not repeated in the error: a PostgreSQL URL may hold a password.
    std::string error;
    auto where = StoreLocation::Parse(value, error);
    if (!where) return "bad value for store: " + error;
    store = std::move(*where);
  } else if (key == "port") {
    if (!ParseNumber<std::uint16_t>(value, u16, 0, 65535)) return bad("expected a port number 0-65535");
    port = u16;
  } else if (key == "http_port") {
    if (value == "off" || value.empty()) {
      httpPort.reset();
    } else {
      if (!ParseNumber<std::uint16_t>(value, u16, 0, 65535)) return bad("expected a port number 0-65535 or off");
      httpPort = u16;
    }
  } else if (key == "push_port") {
    if (value == "off" || value.empty()) {
      pushPort.reset();
    } else {
      if (!ParseNumber<std::uint16_t>(value, u16, 0, 65535)) return bad("expected a port number 0-65535 or off");
      pushPort = u16;
    }
  } else if (key == "social_directory_open") {
    if (value == "yes" || value == "true" || value == "on") socialDirectoryOpen = true;
    else if (value == "no" || value == "false" || value == "off") socialDirectoryOpen = false;
    else return bad("expected yes or no");
  } else if (key == "race_checks") {
    if (value == "yes" || value == "true" || value == "on") raceChecks = true;
    else if (value == "no" || value == "false" || value == "off") raceChecks = false;
    else return bad("expected yes or no");
  } else if (key == "bind") {
    if (value.empty()) return bad("expected an address");
    bindAddress = value;
  } else if (key == "hash_iterations") {
    if (!ParseNumber<std::uint32_t>(value, hashIterations, 1, 100000000)) return bad("expected 1-100000000");
  } else if (key == "workers") {
    if (!ParseNumber<int>(value, workers, 0, 256)) return bad("expected 0 (automatic) to 256");
  } else if (key == "max_pending_jobs") {
    if (!ParseNumber<std::size_t>(value, maxPendingJobs, 1, 1000000)) return bad("expected 1-1000000");
  } else if (key == "max_connections") {
    if (!ParseNumber<int>(value, maxConnections, 0, 65535)) return bad("expected 0 (automatic) to 65535");
  } else if (key == "max_unsigned_per_address") {
    if (!ParseNumber<int>(value, maxUnsignedPerAddress, 1, 65535)) return bad("expected 1-65535");
  } else if (key == "max_outbound_kib") {
    std::size_t kib = 0;
    if (!ParseNumber<std::size_t>(value, kib, 16, 1024 * 1024)) return bad("expected 16-1048576");
    maxOutboundBytes = kib * 1024;
  } else if (key == "frame_timeout_ms") {
    int ms = 0;
    if (!ParseNumber<int>(value, ms, 1, 3600000)) return bad("expected 1-3600000");
    frameTimeout = std::chrono::milliseconds(ms);
  } else if (key == "race_timeout_ms" || key == "time_trial_race_timeout_ms") {
    int ms = 0;
    if (!ParseNumber<int>(value, ms, 1, 3600000)) return bad("expected 1-3600000");
    (key == "race_timeout_ms" ? raceTimeout : timeTrialRaceTimeout) = std::chrono::milliseconds(ms);
  } else if (key == "silent_member_after_ms") {
    int ms = 0;
    if (!ParseNumber<int>(value, ms, 0, 3600000)) return bad("expected 0-3600000");
    silentMemberAfter = std::chrono::milliseconds(ms);
  } else if (key == "time_scale") {
    char* end = nullptr;
    const double scale = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(scale >= 1 && scale <= 100)) return bad("expected a factor 1-100");
    timeScale = scale;
  } else if (key == "key_bits") {
    if (!ParseNumber<int>(value, keyBits, 2048, 16384)) return bad("expected 2048-16384");
  } else if (key == "guest_starting_cash") {
    if (!ParseNumber<std::int64_t>(value, guestStartingCash, 0, std::numeric_limits<std::int64_t>::max()))
      return bad("expected a purse >= 0");
  } else if (key == "facebook_starting_cash") {
    if (!ParseNumber<std::int64_t>(value, facebookStartingCash, 0, std::numeric_limits<std::int64_t>::max()))
      return bad("expected a purse >= 0");
  } else if (key == "personal_starting_cash") {
    if (!ParseNumber<std::int64_t>(value, personalStartingCash, 0, std::numeric_limits<std::int64_t>::max()))
      return bad("expected a purse >= 0");
  } else if (key == "daily_reward" || key == "video_reward") {
    std::int64_t coins = 0;
    if (!ParseNumber<std::int64_t>(value, coins, 0, 1000000000)) return bad("expected 0-1000000000 coins");
    (key == "daily_reward" ? dailyReward : videoReward) = coins;
  } else if (key == "video_rewards_per_hour") {
    if (!ParseNumber<int>(value, videoRewardsPerHour, 0, 1000)) return bad("expected 0-1000");
  } else if (key == "failed_sign_ins_per_minute") {
    if (!ParseNumber<int>(value, failedSignInsPerMinute, 1, 1000)) return bad("expected 1-1000");
  } else if (key == "max_friends") {
    if (!ParseNumber<int>(value, maxFriends, 1, 150)) return bad("expected 1-150 (a list must fit in one message)");
  } else if (key == "max_open_friend_requests") {
    if (!ParseNumber<int>(value, maxOpenFriendRequests, 1, 150)) return bad("expected 1-150");
  } else if (key == "push_token_lifetime_s" || key == "push_keep_s") {
    int seconds = 0;
    if (!ParseNumber<int>(value, seconds, 1, 30 * 24 * 3600)) return bad("expected 1-2592000 seconds");
    (key == "push_keep_s" ? pushKeep : pushTokenLifetime) = std::chrono::seconds(seconds);
  } else if (key == "relay_burst") {
    if (!ParseNumber<int>(value, relayBurst, 1, 10000)) return bad("expected 1-10000");
  } else if (key == "relay_per_minute") {
    if (!ParseNumber<int>(value, relayPerMinute, 1, 10000)) return bad("expected 1-10000");
  } else if (key == "log_level") {
    if (value == "debug") logLevel = Log::Level::Debug;
    else if (value == "info") logLevel = Log::Level::Info;
    else if (value == "warning") logLevel = Log::Level::Warning;
    else if (value == "error") logLevel = Log::Level::Error;
    else return bad("expected debug, info, warning or error");
  } else {
    return "unknown setting " + key;
  }
  return {};
}

std::vector<std::string> ServerSettings::LoadConfigFile() {
  std::vector<std::string> errors;
  std::ifstream in(ConfigFile());
  if (!in) return errors;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const auto eq = line.find('=');
    const std::string where = ConfigFile().string() + ":" + std::to_string(number) + ": ";
    if (eq == std::string::npos) {
      errors.push_back(where + "expected key = value");
      continue;
    }
    const std::string error = Set(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    if (!error.empty()) errors.push_back(where + error);
  }
  return errors;
}

void ServerSettings::WriteConfigTemplate() const {
  if (std::filesystem::exists(ConfigFile())) return;
  std::ofstream out(ConfigFile());
  out << "# gallopra-server settings. Command-line options override these.\n"
         "# store = sqlite:DIR/gallopra.db   # or postgresql://USER:PASSWORD@HOST:PORT/DATABASE,\n"
         "#                                  # shared by several servers\n"
         "# port = 4296\n"
         "# http_port = off\n"
         "# push_port = off         # the push channel, where devices wait for notifications\n"
         "# bind = ::\n"
         "# social_directory_open = no   # yes lets other machines use the social directory\n"
         "# hash_iterations = 600000\n"
         "# workers = 0            # sign-in workers, 0 = automatic\n"
         "# max_pending_jobs = 1024\n"
         "# max_connections = 0    # 0 = as many as the descriptor limit allows (at most 65535)\n"
         "# max_unsigned_per_address = 32\n"
         "# max_outbound_kib = 256\n"
         "# frame_timeout_ms = 10000\n"
         "# race_timeout_ms = 300000            # results are final this long after a race's start\n"
         "# time_trial_race_timeout_ms = 170000 # the same for a time trial (its clock runs 140 s)\n"
         "# silent_member_after_ms = 15000      # a member reported as silent goes only if unheard this long\n"
         "# time_scale = 1          # for tests: the race clocks run this many times faster\n"
         "# key_bits = 4096         # used when the key pair is first made\n"
         "# guest_starting_cash = 50000\n"
         "# facebook_starting_cash = 100000\n"
         "# personal_starting_cash = 50000\n"
         "# daily_reward = 2000            # coins a client may add once per server day (UTC)\n"
         "# video_reward = 2000            # coins of one rewarded video ...\n"
         "# video_rewards_per_hour = 10    # ... and how many of them an hour\n"
         "# failed_sign_ins_per_minute = 5   # per name and address; ten times that per name in ten minutes\n"
         "# max_friends = 150\n"
         "# max_open_friend_requests = 50   # asked by one account; twice that asked of one\n"
         "# push_token_lifetime_s = 43200   # push channel and relay tokens expire after this\n"
         "# push_keep_s = 300       # how long a notification waits for its device to listen\n"
         "# relay_burst = 40        # notifications one player may send at once ...\n"
         "# relay_per_minute = 20   # ... and a minute after that\n"
         "# log_level = info\n";
}

#ifndef GALLOPRA_VERSION
#define GALLOPRA_VERSION "unknown"
#endif

const char* CommandLine::Version() { return GALLOPRA_VERSION; }

std::string CommandLine::Usage() {
  return "Usage: gallopra-server --data DIR [options]\n"
         "\n"
         "Runs the Gallopra game server. On first start it creates DIR with the server's RSA key pair\n"
         "(server_key.pem, PublicKey.xml for the game), the account database and server.conf.\n"
         "\n"
         "Options (each also a setting in DIR/server.conf, which they override):\n"
         "  --data DIR              data folder (required)\n"
         "  --store WHERE           sqlite:PATH (default: gallopra.db in the data folder) or\n"
         "                          postgresql://USER@HOST:PORT/DATABASE, which several servers\n"
         "                          can share (a password is better kept in server.conf's store=\n"
         "                          or in ~/.pgpass than on the command line)\n"
         "  --port N                game port (default 4296; 0 picks a free one)\n"
         "  --http-port N           port of the HTTP side services (default: off)\n"
         "  --push-port N           port of the push channel (default: off)\n"
         "  --bind ADDRESS          address to listen on (default :: = every interface)\n"
         "  --social-directory-open yes|no\n"
         "                          let other machines use the social directory on the HTTP port\n"
         "                          (default no: it is for local play)\n"
         "  --hash-iterations N     PBKDF2 iterations for new password hashes (default 600000)\n"
         "  --workers N             sign-in worker threads (default 0 = automatic)\n"
         "  --max-connections N     connections served at once (default 0 = as many as the\n"
         "                          descriptor limit allows, at most 65535); near the limit the\n"
         "                          longest-idle connections that have not signed in are dropped\n"
         "  --max-unsigned-per-address N\n"
         "                          connections from one address that have not signed in (default 32)\n"
         "  --max-outbound-kib N    KiB queued for a client that does not read before it is dropped\n"
         "                          (default 256)\n"
         "  --frame-timeout-ms N    time a started frame may take to arrive (default 10000)\n"
         "  --log-level LEVEL       debug, info, warning or error (default info)\n"
         "  --time-scale X          for tests: the game's clocks run X times faster (1-100,\n"
         "                          default 1); the race clocks here follow\n"
         "  --race-checks yes|no    for tests: no lets results and gauge hits through however fast\n"
         "                          they come (default yes)\n"
         "  --help                  show this text\n"
         "  --version               show the version\n";
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
  CommandLine result;
  auto fail = [&result](std::string error) {
    result.action = Action::Error;
    result.error = std::move(error);
    return result;
  };
  std::vector<std::pair<std::string, std::string>> options;
  bool haveData = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.erase(eq);
      hasValue = true;
    }
    if (arg == "--help" || arg == "-h") {
      result.action = Action::Help;
      return result;
    }
    if (arg == "--version") {
      result.action = Action::Version;
      return result;
    }
    const bool known = arg == "--data" || OptionKeys().count(arg) > 0;
    if (!known) return fail("unknown option " + arg + " (see --help)");
    if (!hasValue) {
      if (i + 1 >= args.size()) return fail(arg + " needs a value");
      value = args[++i];
    }
    if (arg == "--data") {
      if (value.empty()) return fail("--data needs a folder");
      result.settings.dataDir = value;
      haveData = true;
    } else {
      options.emplace_back(OptionKeys().at(arg), value);
    }
  }
  if (!haveData) return fail("--data DIR is required (see --help)");
  for (const auto& error : result.settings.LoadConfigFile()) return fail(error);
  for (const auto& [key, value] : options) {
    if (auto error = result.settings.Set(key, value); !error.empty()) return fail(error);
  }
  return result;
}

}  // namespace server
