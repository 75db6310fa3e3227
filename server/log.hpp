#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

// The server's log: one line per event to stderr and to a log file, from any thread. Lines carry
// a UTC time stamp and a level. Nothing secret goes in: no passwords, ciphertexts, hashes or keys.
// Text a peer sent goes through PeerText() first (server/peer_text.hpp), and what a peer can make
// the server say over and over goes through Limited(), so no peer fills the log. The file is
// rotated by size: at MaxFileBytes it becomes FILE.1 (FILE.1 becomes FILE.2, and so on up to
// KeptFiles), and a new FILE starts.
class Log {
 public:
  enum class Level { Debug, Info, Warning, Error };
  using Sink = std::function<void(Level, std::string_view)>;
  using Clock = std::chrono::steady_clock;
  static constexpr std::uintmax_t MaxFileBytes = 16 * 1024 * 1024;
  static constexpr int KeptFiles = 3;
  // Lines one connection may cause within LimitWindow through Limited().
  static constexpr int LimitedLines = 20;
  static constexpr Clock::duration LimitWindow = std::chrono::seconds(10);

  Log() = default;
  // Opens (appends to) `file`, creating its folder.
  void OpenFile(const std::filesystem::path& file, std::uintmax_t maxBytes = MaxFileBytes);
  void SetStderr(bool on) { toStderr_ = on; }
  void SetMinimumLevel(Level level) { minimum_ = level; }
  // An extra receiver of every line, e.g. a test capturing what was logged.
  void SetSink(Sink sink);

  void Write(Level level, std::string_view text);
  void Debug(std::string_view text) { Write(Level::Debug, text); }
  void Info(std::string_view text) { Write(Level::Info, text); }
  void Warning(std::string_view text) { Write(Level::Warning, text); }
  void Error(std::string_view text) { Write(Level::Error, text); }
  // A line caused by what connection `connection` sent: at most LimitedLines of them per
  // connection within LimitWindow; the first line held back says so, and the next line let
  // through after the window tells how many were held back.
  void Limited(std::uint64_t connection, Level level, std::string_view text, Clock::time_point now = Clock::now());
  // Drops the budget of a connection that closed (ids are reused).
  void Forget(std::uint64_t connection);

 private:
  struct Budget {
    Clock::time_point windowStart;
    int lines = 0;
    std::uint64_t heldBack = 0;
  };
  void RotateLocked();

  std::mutex mutex_;
  std::ofstream file_;
  std::filesystem::path path_;
  std::uintmax_t maxBytes_ = MaxFileBytes;
  std::uintmax_t bytes_ = 0;
  std::unordered_map<std::uint64_t, Budget> budgets_;
  bool toStderr_ = true;
  Level minimum_ = Level::Info;
  Sink sink_;
};

}  // namespace server
