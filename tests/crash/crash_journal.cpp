/*
 * Appends journal lines to disk one at a time, then turns such text into the state each account
 * should show and counts what is missing from it. Only Write needs an open journal; ReadFile,
 * Replay and Compare are static and work on a file name or on text. Compare calls Replay first, so
 * a malformed journal throws out of both. Line order matters: an account line has to come before
 * other lines that name that account.
 */
#include "tests/crash/crash_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace crash {

CrashJournal::CrashJournal(const std::string& file) {
  // O_APPEND keeps the lines already there when a journal is opened again. Mode 0600 applies on
  // creation, as account lines hold passwords in plain text.
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot open the journal " + file + ": " + std::strerror(errno));
}

CrashJournal::~CrashJournal() {
  if (fd_ >= 0) ::close(fd_);
}

void CrashJournal::Write(const std::string& line) {
  const std::string text = line + "\n";
  // One write per line (O_APPEND), then the sync: a line is whole on disk or absent.
  const ssize_t n = ::write(fd_, text.data(), text.size());
  if (n != static_cast<ssize_t>(text.size()) || ::fdatasync(fd_) != 0) {
    throw std::runtime_error(std::string("cannot write the journal: ") + std::strerror(errno));
  }
}

std::optional<std::string> CrashJournal::ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, CrashJournal::Expected> CrashJournal::Replay(std::string_view text, std::int64_t startingPurse) {
  std::map<std::string, Expected> accounts;
  std::istringstream in{std::string(text)};
  std::string line;
  // Holds line by reference, so the error names the line being replayed at that moment. The
  // returned reference survives later inserts, since std::map does not move its elements.
  auto known = [&accounts, &line](const std::string& name) -> Expected& {
    auto it = accounts.find(name);
    if (it == accounts.end()) throw std::runtime_error("journal line before the account's sign-up: " + line);
    return it->second;
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string kind, a, b;
    words >> kind >> a >> b;
    if (a.empty() || (kind != "racer" && b.empty())) throw std::runtime_error("incomplete journal line: " + line);
    if (kind == "account") {
      Expected& e = accounts[a];
      e.password = b;
      e.purse = startingPurse;
      ++e.writes;
    } else if (kind == "racer") {
      known(a).racer = true;
    } else if (kind == "maybe-purse") {
      // Not added to writes: no answer came, so its absence is no loss.
      known(a).maybePurse.push_back(std::stoll(b));
    } else if (kind == "purse") {
      Expected& e = known(a);
      e.purse = std::stoll(b);
      // A confirmed purse settles what was sent before it: after maybe-purse 49800, maybe-purse
      // 48800 and purse 48800, reading back 49800 counts as a loss.
      e.maybePurse.clear();
      ++e.writes;
    } else if (kind == "horse") {
      Expected& e = known(a);
      e.horses.insert(std::stoi(b));
      ++e.writes;
    } else if (kind == "request") {
      Expected& e = known(a);
      // Called for its check alone: it throws when b has no account line yet.
      known(b);
      e.asked.insert(b);
      ++e.writes;
    } else if (kind == "friends") {
      Expected& e = known(a);
      known(b);
      e.friends.insert(b);
      // A friendship closes the requests in both directions, so Compare stops looking for them.
      // Only a's entry records the friend.
      e.asked.erase(b);
      known(b).asked.erase(a);
      ++e.writes;
    } else {
      throw std::runtime_error("unknown journal line: " + line);
    }
  }
  return accounts;
}

CrashJournal::Verdict CrashJournal::Compare(std::string_view journal, const std::map<std::string, Observed>& observed,
                                            std::int64_t startingPurse) {
  Verdict v;
  for (const auto& [name, e] : Replay(journal, startingPurse)) {
    v.acknowledged += e.writes;
    const auto it = observed.find(name);
    if (it == observed.end()) {
      // Every write of the account is lost at once; the continue below keeps them from being
      // counted again one by one.
      v.lost += e.writes;
      v.problems.push_back(name + ": cannot sign in (" + std::to_string(e.writes) + " acknowledged writes)");
      continue;
    }
    const Observed& o = it->second;
    // With 48800 confirmed and 48600 sent since, either purse passes.
    const bool pursePossible =
        o.purse == e.purse || std::find(e.maybePurse.begin(), e.maybePurse.end(), o.purse) != e.maybePurse.end();
    if (!e.racer && !pursePossible) {
      ++v.lost;
      v.problems.push_back(name + ": purse " + std::to_string(o.purse) + ", confirmed " + std::to_string(e.purse) +
                           " (and " + std::to_string(e.maybePurse.size()) + " unanswered writes after it)");
    }
    for (std::int32_t horse : e.horses) {
      if (o.horses.contains(horse)) continue;
      ++v.lost;
      v.problems.push_back(name + ": horse " + std::to_string(horse) + " is missing");
    }
    for (const std::string& other : e.friends) {
      if (o.friends.contains(other)) continue;
      ++v.lost;
      v.problems.push_back(std::string(name).append(": friend ").append(other).append(" is missing"));
    }
    for (const std::string& other : e.asked) {
      // An accept sent but not answered may have made them friends in the meantime.
      if (o.asked.contains(other) || o.friends.contains(other)) continue;
      ++v.lost;
      v.problems.push_back(std::string(name).append(": the request to ").append(other).append(" is missing"));
    }
  }
  return v;
}

}  // namespace crash
