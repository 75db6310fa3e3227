#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

// A log with levels. Lines go to every sink: stderr and a file by default, plus whatever tests add.
// Safe to use from any thread.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Write(LogLevel level, std::string_view text);
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // Appends to `path` (directories are created). Returns false when the file cannot be opened.
  bool OpenFile(const std::string& path);
  void SetStderr(bool on);
  void SetMinimumStderrLevel(LogLevel level);

  int AddSink(Sink sink);
  // Once it returns the sink runs on no thread and is not called again.
  void RemoveSink(int id);

  // The log of the world current on this thread, or a process-wide stderr log when there is none.
  static Log& Current();

 private:
  std::recursive_mutex sinkMutex_;  // taken before mutex_
  std::mutex mutex_;
  bool stderr_ = true;
  LogLevel stderrLevel_ = LogLevel::Info;
  std::FILE* file_ = nullptr;
  int nextSink_ = 1;
  std::vector<std::pair<int, Sink>> sinks_;
};

// Free helpers that write to Log::Current().
void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// Records every line written to a log while it lives; tests assert on it.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  explicit LogCapture(Log& log = Log::Current());
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  // True when some line contains `fragment` (at `level`, when given).
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear();

 private:
  Log& log_;
  int sink_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace engine
