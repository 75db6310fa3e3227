#pragma once
// The crash driver's journal: every write the server acknowledged, and every purse write sent but
// not yet answered, one line each, synced to disk before the driver goes on. Replayed, it says
// what the server must still hold after any crash; compared with what a signed-in client reads
// back, it counts the acknowledged writes that were lost.
//
// Lines (names and passwords never hold spaces):
//   account <name> <password>     a sign-up the server answered with success
//   racer <name>                  that account races: rooms may charge its purse, so it is not compared
//   maybe-purse <name> <value>    a purse write sent (UpdateCash, or BuyHorse at its price), not yet answered
//   purse <name> <value>          the purse an answer confirmed (BuyHorse's, or any answer after UpdateCash)
//   horse <name> <number>         a purchase the server answered with success
//   request <from> <to>           a friend request the server answered with success
//   friends <a> <b>               an accepted request the server answered with success
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace crash {

class CrashJournal {
 public:
  // What one account must show after a crash.
  struct Expected {
    std::string password;
    bool racer = false;
    std::int64_t purse = 0;                // the last confirmed purse
    std::vector<std::int64_t> maybePurse;  // purses sent after it, in order; any of them may have landed
    std::set<std::int32_t> horses;
    std::set<std::string> friends;
    std::set<std::string> asked;  // accounts this one asked to be friends (open, or friends by now)
    std::size_t writes = 0;       // acknowledged lines that name this account first
  };
  // What a signed-in client read back for one account; nothing when it could not sign in.
  struct Observed {
    std::int64_t purse = 0;
    std::set<std::int32_t> horses;
    std::set<std::string> friends;
    std::set<std::string> asked;  // open requests this account sent
  };
  struct Verdict {
    std::size_t acknowledged = 0;  // acknowledged writes in the journal
    std::size_t lost = 0;
    std::vector<std::string> problems;  // one line per loss
  };

  // Appends to `file` (created when missing); each line is on disk before Write returns.
  // Throws std::runtime_error when the file cannot be opened or written.
  explicit CrashJournal(const std::string& file);
  ~CrashJournal();
  CrashJournal(const CrashJournal&) = delete;
  CrashJournal& operator=(const CrashJournal&) = delete;
  void Write(const std::string& line);

  // Replays a journal's text. Throws std::runtime_error on a line it does not know, naming it.
  // An account starts with `startingPurse`, the server's starting purse.
  static std::map<std::string, Expected> Replay(std::string_view text, std::int64_t startingPurse);
  static std::optional<std::string> ReadFile(const std::string& file);

  // Compares every account of the journal with what was read back (absent: could not sign in).
  static Verdict Compare(std::string_view journal, const std::map<std::string, Observed>& observed,
                         std::int64_t startingPurse);

 private:
  int fd_ = -1;
};

}  // namespace crash
