/*
 * Writes time-stamped lines to stderr, a size-rotated file and an optional sink. Lines end up in
 * Write(), which holds the mutex while it outputs, so lines from several threads do not mix.
 * Limited() sits in front of it with a line budget per connection and adds notices about what it
 * dropped.
 */
#include "server/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace server {
namespace {

// Names are padded to five characters so that the texts line up.
const char* LevelName(Log::Level level) {
  switch (level) {
    case Log::Level::Debug: return "DEBUG";
    case Log::Level::Info: return "INFO ";
    case Log::Level::Warning: return "WARN ";
    case Log::Level::Error: return "ERROR";
  }
  return "?";
}

std::string TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buffer;
}

}  // namespace

void Log::OpenFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  std::lock_guard lock(mutex_);
  std::filesystem::create_directories(file.parent_path());
  path_ = file;
  maxBytes_ = maxBytes;
  std::error_code ec;
  // Counting what an earlier run left makes the size limit hold across restarts.
  bytes_ = std::filesystem::exists(file, ec) ? std::filesystem::file_size(file, ec) : 0;
  if (ec) bytes_ = 0;
  file_.open(file, std::ios::app);
  if (bytes_ >= maxBytes_) RotateLocked();
}

// The caller holds mutex_, which is not recursive, so this must not lock it.
void Log::RotateLocked() {
  file_.close();
  std::error_code ec;
  auto numbered = [this](int n) { return std::filesystem::path(path_.string() + "." + std::to_string(n)); };
  std::filesystem::remove(numbered(KeptFiles), ec);
  // Goes from the highest number down so that no file overwrites one still to be moved: with three
  // kept, .2 becomes .3, then .1 becomes .2. Missing files only set ec, which the rename of the
  // current file below sets anew.
  for (int n = KeptFiles - 1; n >= 1; --n) std::filesystem::rename(numbered(n), numbered(n + 1), ec);
  std::filesystem::rename(path_, numbered(1), ec);
  // When the file cannot be moved aside it is kept and written on; the next try comes after
  // another MaxFileBytes.
  file_.open(path_, ec ? std::ios::app : std::ios::trunc);
  bytes_ = 0;
}

void Log::Limited(std::uint64_t connection, Level level, std::string_view text, Clock::time_point now) {
  if (level < minimum_) return;
  std::string notice;
  bool write = true;
  {
    std::lock_guard lock(mutex_);
    if (budgets_.size() > 4096) {
      // An expired budget goes without its held-back notice, even if it still had a count to
      // report.
      std::erase_if(budgets_, [&](const auto& entry) { return now - entry.second.windowStart >= LimitWindow; });
    }
    // An existing budget is kept; only a new connection starts a window now.
    Budget& budget = budgets_.try_emplace(connection, Budget{now, 0, 0}).first->second;
    if (now - budget.windowStart >= LimitWindow) {
      if (budget.heldBack > 0) {
        notice = "client " + std::to_string(connection) + ": " + std::to_string(budget.heldBack) +
                 " more lines about it were held back";
      }
      budget = Budget{now, 0, 0};
    }
    if (budget.lines < LimitedLines) {
      ++budget.lines;
    } else {
      if (budget.heldBack++ == 0) {
        notice = "client " + std::to_string(connection) + " caused " + std::to_string(LimitedLines) + " lines within " +
                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(LimitWindow).count()) +
                 " s; further ones are held back for a while";
      }
      write = false;
    }
  }
  // Written only after the block has released mutex_, because Write() locks it again.
  if (!notice.empty()) Write(level, notice);
  if (write) Write(level, text);
}

void Log::Forget(std::uint64_t connection) {
  std::lock_guard lock(mutex_);
  budgets_.erase(connection);
}

void Log::SetSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void Log::Write(Level level, std::string_view text) {
  if (level < minimum_) return;
  std::string line = TimeStamp() + " " + LevelName(level) + " " + std::string(text);
  std::lock_guard lock(mutex_);
  if (toStderr_) std::cerr << line << '\n';
  if (file_.is_open()) {
    file_ << line << '\n';
    file_.flush();
    // The extra byte is the newline.
    bytes_ += line.size() + 1;
    if (maxBytes_ > 0 && bytes_ >= maxBytes_) RotateLocked();
  }
  // Runs under mutex_, so a sink must not log through this object.
  if (sink_) sink_(level, text);
}

}  // namespace server
