#include "server/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace server {
namespace {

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

void Log::OpenFile(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  std::filesystem::create_directories(file.parent_path());
  file_.open(file, std::ios::app);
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
  }
  if (sink_) sink_(level, text);
}

}  // namespace server
