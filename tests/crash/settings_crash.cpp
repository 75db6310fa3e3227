#include "tests/crash/settings_crash.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "base/file_io.hpp"
#include "engine/platform/settings_store.hpp"

namespace crash {
namespace {

constexpr int kKeyCount = 24;

// A text long enough that the file takes several writes' worth of pages, naming its generation.
std::string Filler(std::int32_t generation) {
  std::string s;
  while (s.size() < 12000) s += "generation " + std::to_string(generation) + "; ";
  return s;
}

[[noreturn]] void SaveForever(const std::string& folder, int report) {
  engine::SettingsStore store(folder);
  std::int32_t generation = store.GetInt("generation", 0);
  for (;;) {
    ++generation;
    store.SetInt("generation", generation);
    for (int k = 0; k < kKeyCount; ++k) store.SetInt("key" + std::to_string(k), generation);
    store.SetString("filler", Filler(generation));
    store.SetString("password", "pw" + std::to_string(generation));
    if (!store.Save()) _exit(3);
    const std::int64_t done = generation;
    if (::write(report, &done, sizeof done) != sizeof done) _exit(4);
  }
}

// The generation every key of `file` holds, or a problem.
std::int32_t GenerationOf(const std::filesystem::path& file, bool credentials, std::vector<std::string>& problems) {
  const auto text = base::ReadWholeFile(file.string());
  if (!text) return 0;  // not written yet
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    problems.push_back(file.filename().string() + " does not read as JSON (" + std::to_string(text->size()) +
                       " bytes): torn");
    return -1;
  }
  if (credentials) {
    const std::string pw = j.value("password", nlohmann::json::object()).value("string", "");
    return pw.starts_with("pw") ? std::stoi(pw.substr(2)) : -1;
  }
  const auto field = [&j](const std::string& key) { return j.value(key, nlohmann::json::object()).value("int", -1); };
  const std::int32_t generation = field("generation");
  bool whole = j.value("filler", nlohmann::json::object()).value("string", "") == Filler(generation);
  for (int k = 0; k < kKeyCount; ++k) whole = whole && field("key" + std::to_string(k)) == generation;
  if (!whole) problems.push_back("settings.json mixes generations around " + std::to_string(generation));
  return generation;
}

}  // namespace

SettingsCrash::Result SettingsCrash::Run(const std::string& folder, int kills) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  Result result;
  std::mt19937 random(std::random_device{}());
  std::int64_t confirmed = 0;  // the newest generation whose Save returned
  // What each file held after the last kill: a save cut short may have landed, and the next child
  // goes on from there.
  std::int64_t settingsFloor = 0, credentialsFloor = 0;
  for (int round = 0; round < kills; ++round) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
      result.problems.push_back("no pipe");
      return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeFds[0]);
      SaveForever(folder, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Up to 40 ms: kills land before the child's first save as well as in the middle of one;
    // every fifth round waits longer, so that saves return even where a sync is slow.
    const auto delay = round % 5 == 4 ? 100000 + random() % 200000 : random() % 40000;
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ++result.kills;
    if (!WIFSIGNALED(status)) {
      result.problems.push_back("the saving child ended by itself (status " + std::to_string(status) + ")");
    }
    std::int64_t done = 0;
    while (::read(pipeFds[0], &done, sizeof done) == sizeof done) {
      confirmed = done;
      ++result.saves;
    }
    ::close(pipeFds[0]);

    const std::size_t before = result.problems.size();
    const std::int32_t settings =
        GenerationOf(fs::path(folder) / engine::SettingsStore::kSettingsFile, false, result.problems);
    const std::int32_t credentials =
        GenerationOf(fs::path(folder) / engine::SettingsStore::kCredentialsFile, true, result.problems);
    if (result.problems.size() == before) {
      // A save writes the settings, then the credentials; the one under way may have landed (and
      // may have returned without being reported yet).
      const std::int64_t settingsBase = std::max(confirmed, settingsFloor);
      const bool fresh = settings >= settingsBase && settings <= settingsBase + 1;
      const bool follows = credentials >= std::max(confirmed, credentialsFloor) && credentials <= settings;
      if (!fresh || !follows) {
        result.problems.push_back("after save " + std::to_string(confirmed) + " returned, settings.json holds " +
                                  std::to_string(settings) + " and credentials.json " + std::to_string(credentials));
      }
      settingsFloor = settings;
      credentialsFloor = credentials;
    }
    if (result.problems.size() > before) break;
  }
  // The next start of the client clears what the killed saves left behind.
  { engine::SettingsStore reopened(folder); }
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != engine::SettingsStore::kSettingsFile && name != engine::SettingsStore::kCredentialsFile) {
      result.problems.push_back(name + " is left in the profile folder");
    }
  }
  return result;
}

}  // namespace crash
