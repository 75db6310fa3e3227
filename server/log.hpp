#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

// The server's log: one line per event to stderr and to a log file, from any thread. Lines carry
// a UTC time stamp and a level. Nothing secret goes in: no passwords, ciphertexts, hashes or keys.
class Log {
 public:
  enum class Level { Debug, Info, Warning, Error };
  using Sink = std::function<void(Level, std::string_view)>;

  Log() = default;
  // Opens (appends to) `file`, creating its folder.
  void OpenFile(const std::filesystem::path& file);
  void SetStderr(bool on) { toStderr_ = on; }
  void SetMinimumLevel(Level level) { minimum_ = level; }
  // An extra receiver of every line, e.g. a test capturing what was logged.
  void SetSink(Sink sink);

  void Write(Level level, std::string_view text);
  void Debug(std::string_view text) { Write(Level::Debug, text); }
  void Info(std::string_view text) { Write(Level::Info, text); }
  void Warning(std::string_view text) { Write(Level::Warning, text); }
  void Error(std::string_view text) { Write(Level::Error, text); }

 private:
  std::mutex mutex_;
  std::ofstream file_;
  bool toStderr_ = true;
  Level minimum_ = Level::Info;
  Sink sink_;
};

}  // namespace server
