/*
 * Sends each message to stderr, a file and registered sinks, as far as these are set up;
 * LogCapture is a sink that keeps the lines for searching. `mutex_` guards the outputs and the
 * sink list, `sinkMutex_` the running of sinks, and where both are needed `sinkMutex_` is taken
 * first. The free functions write to the current world's log, or to a process-wide one when there
 * is no world.
 */
#include "engine/platform/log.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/core/world.hpp"

namespace engine {

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

Log::Log() = default;

Log::~Log() {
  if (file_) std::fclose(file_);
}

void Log::Write(LogLevel level, std::string_view text) {
  // Held while the sinks run, so that a sink removed on another thread is not called after
  // RemoveSink() returned (its owner may be gone by then); recursive, since a sink may log.
  std::lock_guard sinkLock(sinkMutex_);
  // Copied so that the sinks run without `mutex_` held and can call back into this log.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(mutex_);
    // The level limit applies to stderr alone; the file and the sinks get every message.
    if (stderr_ && level >= stderrLevel_) {
      // The length is passed along because a string_view need not end in a zero byte.
      std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    }
    if (file_) {
      std::time_t now = std::time(nullptr);
      char stamp[32];
      std::tm tm{};
      // UTC, to match the Z in the stamp.
      gmtime_r(&now, &tm);
      std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
      std::fprintf(file_, "%s [%s] %.*s\n", stamp, ToString(level), static_cast<int>(text.size()), text.data());
      // Flushed per line, so that lines already logged survive a crash of the process.
      std::fflush(file_);
    }
    if (sinks_.empty()) return;
    sinks.reserve(sinks_.size());
    for (auto& s : sinks_) sinks.push_back(s.second);
  }
  for (auto& s : sinks) s(level, text);
}

bool Log::OpenFile(const std::string& path) {
  std::error_code ec;
  // A path without a directory part gives an empty parent, which only sets `ec`; a directory that
  // is really missing makes fopen() fail.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Opened before the old file is closed, so on failure logging goes on into the old one.
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

void Log::SetStderr(bool on) {
  std::lock_guard lock(mutex_);
  stderr_ = on;
}

void Log::SetMinimumStderrLevel(LogLevel level) {
  std::lock_guard lock(mutex_);
  stderrLevel_ = level;
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  // Ids count up instead of filling gaps, so removing one twice cannot drop a later sink.
  int id = nextSink_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  // Waits until a Write() on another thread has finished its sinks. Taking the locks in the
  // reverse order could deadlock with Write().
  std::lock_guard sinkLock(sinkMutex_);
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](auto& s) { return s.first == id; });
}

Log& Log::Current() {
  if (World* w = World::TryCurrent()) return w->log();
  static Log processLog;
  return processLog;
}

void LogInfo(std::string_view text) { Log::Current().Write(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Log::Current().Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Log::Current().Write(LogLevel::Error, text); }

LogCapture::LogCapture(Log& log) : log_(log) {
  // The sink keeps `this`, so the capture must stay at its address until its destructor removes
  // the sink.
  sink_ = log_.AddSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { log_.RemoveSink(sink_); }

// Returns a copy, since other threads may add lines once the lock is released.
std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// Count() does the locking. An empty fragment matches every line, so this is then true once
// anything was captured.
bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

// Counts lines, not occurrences: "aa" searched for "a" adds 1.
int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
