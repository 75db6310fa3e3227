// crash_driver: the client side of scripts/crash_loop.sh.
//
//   crash_driver write --port P --key FILE --journal FILE --prefix TEXT
//       signs up accounts, charges entry fees (UpdateCash), buys horses, asks for and accepts
//       friendships and reports ranks, as fast as the server answers, until the server is gone;
//       every acknowledged write goes into the journal (synced) before the next request.
//   crash_driver verify --port P --key FILE --journal FILE [--starting-purse N] [--threads N]
//       signs in to every account of the journal and compares what it reads with what was
//       acknowledged; exits 1 when anything acknowledged is lost.
//   crash_driver check --db FILE
//       PRAGMA integrity_check and foreign_key_check on the server's database (server stopped).
//   crash_driver settings --folder DIR --kills N
//       a child saving the client's settings in a loop, killed N times at random moments; exits 1
//       when the file ever reads torn or older than a save that had returned.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/failure_codes.hpp"
#include "net/friend_info.hpp"
#include "net/friend_subjects.hpp"
#include "net/login_subjects.hpp"
#include "net/racing_subjects.hpp"
#include "net/rank_record.hpp"
#include "net/room_record.hpp"
#include "net/room_subjects.hpp"
#include "tests/crash/crash_journal.hpp"
#include "tests/crash/driver_client.hpp"
#include "tests/crash/settings_crash.hpp"

namespace {

using crash::CrashJournal;
using crash::DriverClient;
using net::FriendSubjects;
using net::LoginSubjects;

// The server went away mid-conversation: the end of a write run.
struct ServerGone {};

// Option values by name, without the leading dashes. An empty fallback means the option has no
// default, so Get throws when it was not given.
struct Options {
  std::map<std::string, std::string> values;
  std::string Get(const std::string& key, const std::string& fallback = {}) const {
    const auto it = values.find(key);
    if (it != values.end()) return it->second;
    if (fallback.empty()) throw std::runtime_error("--" + key + " is required");
    return fallback;
  }
};

Options ParseOptions(int argc, char** argv) {
  // argv[1] is the mode, so the name and value pairs start at 2. An option given twice keeps its
  // last value.
  Options o;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (!key.starts_with("--")) throw std::runtime_error("unexpected argument " + key);
    o.values[key.substr(2)] = argv[i + 1];
  }
  return o;
}

// The request under way, for the report of where the server was killed.
std::string step = "connecting";

net::Message Need(DriverClient& c, std::initializer_list<std::uint16_t> tags, const std::string& what) {
  // Set before waiting, so that when the server dies the summary of Run names the request that was
  // open.
  step = what;
  auto m = c.Await(tags);
  if (m) return *m;
  // No message has two meanings. A lost connection is the expected end of a write run and throws
  // ServerGone; a server that is still there but silent is an error and ends in main with exit
  // code 2. Callers pass the success and the failure tag together and check which one came.
  if (c.Gone()) throw ServerGone{};
  throw std::runtime_error("no answer to " + what);
}

void Connect(DriverClient& c, std::uint16_t port) {
  step = "connecting";
  // A kill can land between two rounds, so a refused connection also counts as the server being
  // gone. Verify connects directly instead, because there the server is expected to be up.
  if (!c.Connect(port)) throw ServerGone{};
}

std::string ReadKey(const std::string& file) {
  auto key = CrashJournal::ReadFile(file);
  if (!key) throw std::runtime_error("cannot read the server's public key " + file);
  return *key;
}

// ---------------------------------------------------------------------------------------------
// write

class Writer {
 public:
  // Account names are built from the prefix and the round number, so each run against the same
  // database needs a prefix of its own. The starting purse must be the one given to verify, which
  // replays the journal from it.
  Writer(const Options& o)
      : port_(static_cast<std::uint16_t>(std::stoi(o.Get("port")))),
        key_(ReadKey(o.Get("key"))),
        journal_(o.Get("journal")),
        prefix_(o.Get("prefix")),
        startingPurse_(std::stoll(o.Get("starting-purse", "50000"))),
        random_(std::random_device{}()) {}

  void Run() {
    try {
      // The loop has no end of its own; only an exception leaves it. ServerGone leads to the
      // summary below, while any other error passes on to main without one.
      for (int i = 0;; ++i) Round(i);
    } catch (const ServerGone&) {
    }
    std::cout << "crash_driver write: " << acknowledged_ << " acknowledged writes, " << unanswered_
              << " UpdateCash sent (no answer of their own), " << ranks_ << " ranks; the server went away during "
              << step << std::endl;
  }

 private:
  // What the driver believes about an account. The purse is lowered before each payment is sent
  // and later compared with the server's answer, so it runs ahead of what has been acknowledged.
  struct Player {
    std::string name;
    std::string password;
    std::int64_t id = 0;
    std::int64_t purse = 0;
  };

  // The flag only picks the counter for the summary; the meaning for verify is in the line's first
  // word. One full round adds 20 to acknowledged_ and 13 to unanswered_. Lines that should not
  // count go to journal_ directly.
  void Journal(const std::string& line, bool acknowledged) {
    journal_.Write(line);
    (acknowledged ? acknowledged_ : unanswered_) += 1;
  }

  Player SignUp(DriverClient& c, const std::string& name, bool racer) {
    Player p{name, Password(), 0, 0};
    c.AddUser(p.name, p.password);
    const auto m = Need(c, {LoginSubjects::AddUserSuccess, LoginSubjects::AddUserFailed}, "AddUser");
    if (m.Tag() != LoginSubjects::AddUserSuccess) throw std::runtime_error("sign-up of " + name + " refused");
    // Written only after AddUserSuccess, so a kill before the answer leaves no claim that the
    // account exists. The password goes along because verify has to sign in with it.
    Journal("account " + p.name + " " + p.password, true);
    if (racer) journal_.Write("racer " + p.name);
    c.Login(p.name, p.password);
    const auto in = Need(c, {LoginSubjects::LoginSuccess, LoginSubjects::LoginFailed}, "LoginUser");
    if (in.Tag() != LoginSubjects::LoginSuccess) throw std::runtime_error("sign-in of " + name + " refused");
    // The fields are read in the order they are sent: the purse first, then the account id as
    // text.
    auto r = in.GetReader();
    p.purse = r.ReadInt64();
    p.id = std::stoll(r.ReadString());
    // A different starting purse would make every later sum wrong and look like lost writes in
    // verify, so the run stops here instead.
    if (p.purse != startingPurse_) {
      throw std::runtime_error(name + " starts with " + std::to_string(p.purse) + ", not " +
                               std::to_string(startingPurse_) + " (--starting-purse)");
    }
    return p;
  }

  // An entry fee, as the game reports a purse it changed: no answer.
  void PayFee(DriverClient& c, Player& p, std::int64_t fee) {
    p.purse -= fee;
    // Journalled before sending, because the server may store the new purse and die without any
    // sign of it. Written afterwards, a kill between the two steps would leave a purse in the
    // database that the journal cannot explain.
    Journal("maybe-purse " + p.name + " " + std::to_string(p.purse), false);
    net::MessageWriter w;
    w.WriteString(p.name).WriteInt64(p.purse);
    step = "UpdateCash";
    // No answer follows that could reveal a dead connection, so the result of Send is checked
    // here. The methods that wait for an answer leave this to Need.
    if (!c.Send(LoginSubjects::UpdateCash, w)) throw ServerGone{};
  }

  void BuyHorse(DriverClient& c, Player& p, std::int32_t horse, std::int64_t price) {
    p.purse -= price;
    // The purchase may be stored without its answer arriving, so the lower purse is noted as
    // possible first. It is not counted, since the two lines after the answer are.
    journal_.Write("maybe-purse " + p.name + " " + std::to_string(p.purse));
    net::MessageWriter w;
    w.WriteInt32(horse);
    c.Send(LoginSubjects::BuyHorse, w);
    const auto m = Need(c, {LoginSubjects::BuyHorseSuccess, LoginSubjects::BuyHorseFailed}, "BuyHorse");
    if (m.Tag() != LoginSubjects::BuyHorseSuccess) throw std::runtime_error("BuyHorse refused for " + p.name);
    auto r = m.GetReader();
    const std::int32_t bought = r.ReadInt32();
    const std::int64_t purse = r.ReadInt64();
    // The server works out the price itself, so the prices passed by Round must match its own.
    // With 50000 at the start and a price of 1000, the answer must say 49000.
    if (bought != horse || purse != p.purse) {
      throw std::runtime_error("BuyHorse answered horse " + std::to_string(bought) + ", purse " +
                               std::to_string(purse) + "; expected " + std::to_string(p.purse));
    }
    Journal("horse " + p.name + " " + std::to_string(horse), true);
    Journal("purse " + p.name + " " + std::to_string(p.purse), true);
  }

  // Any answer confirms every message the connection sent before the request.
  void Confirm(DriverClient& c, const Player& p) {
    c.Send(LoginSubjects::GetMyHorses);
    const auto m = Need(c, {LoginSubjects::GetMyHorses, LoginSubjects::GetMyHorsesFailed}, "GetMyHorses");
    if (m.Tag() != LoginSubjects::GetMyHorses) throw std::runtime_error("GetMyHorses refused for " + p.name);
    // Turns the latest possible purse into a certain one. After two fees of 200 from 49000, the
    // single line with 48600 covers both, and 48800 is never claimed as final.
    Journal("purse " + p.name + " " + std::to_string(p.purse), true);
  }

  void Befriend(DriverClient& asking, const Player& a, DriverClient& asked, const Player& b, bool accept) {
    net::MessageWriter w;
    // Two different ids are in use: the request is addressed to the other client's Id(), while the
    // friend info carries the account id learned at sign-in. Both sides must therefore have been
    // through SignUp.
    w.WriteUInt32(asked.Id()).WriteString(net::WriteFriendInfo({std::to_string(a.id), a.name, "notfb"}));
    asking.Send(FriendSubjects::FriendRequest, w);
    const auto m = Need(asking, {FriendSubjects::RequestSuccess, FriendSubjects::RequestFailed}, "FriendRequest");
    if (m.Tag() != FriendSubjects::RequestSuccess) throw std::runtime_error("FriendRequest refused for " + a.name);
    // Journalled before the acceptance is sent, so a kill between the two steps still leaves the
    // request to be checked.
    Journal("request " + a.name + " " + b.name, true);
    if (!accept) return;
    net::MessageWriter yes;
    // The acceptance goes out on the other connection and again carries the info of the one who
    // asked, not of the one who accepts.
    yes.WriteString(net::WriteFriendInfo({std::to_string(a.id), a.name, "notfb"}));
    asked.Send(FriendSubjects::AcceptRequest, yes);
    const auto ok =
        Need(asked, {FriendSubjects::AcceptRequestSuccess, FriendSubjects::AcceptRequestFailed}, "AcceptRequest");
    if (ok.Tag() != FriendSubjects::AcceptRequestSuccess)
      throw std::runtime_error("AcceptRequest refused for " + b.name);
    Journal("friends " + a.name + " " + b.name, true);
  }

  // A race of one: the rank is answered with the room's result list, which the server keeps only
  // as long as the room lasts.
  void Race(DriverClient& c, const Player& p) {
    net::MessageWriter create;
    create.WriteString("200").WriteBool(true).WriteInt32(0).WriteByte(0);
    c.Send(net::RoomSubjects::Create, create);
    const auto made = Need(c, {net::RoomSubjects::CreateSuccess, net::RoomSubjects::CreateFailed}, "Create");
    if (made.Tag() != net::RoomSubjects::CreateSuccess) throw std::runtime_error("Create refused for " + p.name);
    auto r = made.GetReader();
    // The room id from this answer is needed by both StartRace and RankPlayer, so the three
    // requests cannot be reordered or sent without waiting.
    const std::uint16_t room = net::ReadRoom(r).Id;
    net::MessageWriter start;
    start.WriteUInt16(room);
    c.Send(net::RacingSubjects::StartRace, start);
    Need(c, {net::RacingSubjects::StartRace}, "StartRace");
    net::Rank rank;
    rank.Id = std::to_string(c.Id());
    rank.Name = p.name;
    // A time from 100 to 129 seconds, so the ranks differ between races.
    rank.TrackTimeSpend = 100.0f + static_cast<float>(random_() % 30);
    rank.DbId = std::to_string(p.id);
    rank.FbId = "notfb";
    rank.WayPointCross = net::Rank::FinishedWayPoint;
    net::MessageWriter w;
    w.WriteUInt16(room);
    net::WriteRank(w, rank);
    c.Send(net::RacingSubjects::RankPlayer, w);
    Need(c, {net::RacingSubjects::RankPlayer}, "RankPlayer");
    // Counted but not journalled: the result list goes away with the room, so there would be
    // nothing for verify to read back.
    ++ranks_;
    c.Send(net::RoomSubjects::Leave);
  }

  // Three sign-ups, then many cheaper writes on them, so that kills land in every kind of request
  // and not mostly in the costly sign-ups.
  void Round(int i) {
    const std::string stem = prefix_ + "n" + std::to_string(i);
    // Three connections are open at once because Befriend needs both sides signed in, each on its
    // own client.
    DriverClient ca(key_), cb(key_), cr(key_);
    Connect(ca, port_);
    Connect(cb, port_);
    Connect(cr, port_);
    Player a = SignUp(ca, stem + "a", false);
    Player b = SignUp(cb, stem + "b", false);
    Player racer = SignUp(cr, stem + "r", true);
    Befriend(ca, a, cb, b, true);
    Befriend(cb, b, cr, racer, true);
    Befriend(cr, racer, ca, a, false);  // left open
    BuyHorse(ca, a, 1, 1000);
    BuyHorse(cb, b, 2, 10000);
    for (int k = 0; k < 4; ++k) {
      PayFee(ca, a, 200);
      PayFee(ca, a, 200);
      Confirm(ca, a);
      PayFee(cb, b, 200);
      Confirm(cb, b);
      Race(cr, racer);
    }
    PayFee(ca, a, 200);  // the connection ends with it: nothing will ever confirm it
  }

  // Letters and digits only, so the password stays one word in the space-separated journal line.
  std::string Password() {
    static const char digits[] = "0123456789abcdef";
    std::string s = "pw";
    for (int k = 0; k < 10; ++k) s += digits[random_() % 16];
    return s;
  }

  std::uint16_t port_;
  std::string key_;
  CrashJournal journal_;
  std::string prefix_;
  std::int64_t startingPurse_;
  std::mt19937 random_;
  std::size_t acknowledged_ = 0;
  std::size_t unanswered_ = 0;
  std::size_t ranks_ = 0;
};

// ---------------------------------------------------------------------------------------------
// verify

std::vector<std::string> Names(const std::vector<std::string>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) {
    // An entry that cannot be parsed is left out, so that friend is then missing from what was
    // observed.
    if (auto info = net::ReadFriendInfo(e)) names.push_back(info->Name);
  }
  return names;
}

// What `name` shows when signed in on `c`; nothing when it cannot sign in.
std::optional<CrashJournal::Observed> ReadBack(DriverClient& c, const std::string& name, const std::string& password) {
  // Only the sign-in is repeated. At 100 ms a try, a server that keeps answering ServerError is
  // asked 21 times over about two seconds, and then the account is treated like a refused one.
  for (int attempt = 0;; ++attempt) {
    c.Login(name, password);
    const auto in = Need(c, {LoginSubjects::LoginSuccess, LoginSubjects::LoginFailed}, "LoginUser");
    if (in.Tag() == LoginSubjects::LoginFailed) {
      // A busy server is asked again; a refusal of the name or password means the account is gone.
      const auto code = in.GetReader().ReadByte();
      if (code == net::LoginFailedCodes::ServerError && attempt < 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      return std::nullopt;
    }
    CrashJournal::Observed o;
    o.purse = in.GetReader().ReadInt64();
    c.Send(LoginSubjects::GetMyHorses);
    const auto horses = Need(c, {LoginSubjects::GetMyHorses, LoginSubjects::GetMyHorsesFailed}, "GetMyHorses");
    if (horses.Tag() != LoginSubjects::GetMyHorses) throw std::runtime_error("GetMyHorses refused for " + name);
    // The horses come as bare 32-bit numbers with no count in front, so reading goes on while a
    // whole one is left.
    auto hr = horses.GetReader();
    while (hr.Remaining() >= 4) o.horses.insert(hr.ReadInt32());
    c.Send(FriendSubjects::GetAllFriends);
    const auto all = Need(c, {FriendSubjects::GetAllFriends, FriendSubjects::GetAllFriendsFailed}, "GetAllFriends");
    if (all.Tag() != FriendSubjects::GetAllFriends) throw std::runtime_error("GetAllFriends refused for " + name);
    auto fr = all.GetReader();
    // The answer holds four lists in a fixed order. The first two both count as friends, the third
    // has to be read only to reach the fourth, and the fourth fills the requests this account has
    // made.
    for (int list = 0; list < 2; ++list) {
      for (const auto& f : Names(fr.ReadStrings())) o.friends.insert(f);
    }
    fr.ReadStrings();  // asked of this account
    for (const auto& f : Names(fr.ReadStrings())) o.asked.insert(f);
    return o;
  }
}

int Verify(const Options& o) {
  const auto port = static_cast<std::uint16_t>(std::stoi(o.Get("port")));
  const std::string key = ReadKey(o.Get("key"));
  const std::int64_t startingPurse = std::stoll(o.Get("starting-purse", "50000"));
  const auto threads = static_cast<std::size_t>(std::stoi(o.Get("threads", "4")));
  const auto journal = CrashJournal::ReadFile(o.Get("journal"));
  if (!journal) throw std::runtime_error("cannot read the journal");
  // Replayed here only for the names and passwords to sign in with; the comparison itself happens
  // in Compare once all accounts have been read.
  const auto expected = CrashJournal::Replay(*journal, startingPurse);
  std::vector<std::pair<std::string, std::string>> accounts;
  for (const auto& [name, e] : expected) accounts.emplace_back(name, e.password);

  std::map<std::string, CrashJournal::Observed> observed;
  std::mutex mutex;
  std::string failure;
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      // An exception that left a thread function would end the whole process, so each thread
      // catches its own and leaves a message in failure.
      try {
        DriverClient c(key);
        if (!c.Connect(port)) throw std::runtime_error("cannot connect to port " + std::to_string(port));
        // Each thread takes every threads-th account from its own number on, so none is read
        // twice. With 4 threads and 10 accounts, thread 1 reads 1, 5 and 9.
        for (std::size_t k = t; k < accounts.size(); k += threads) {
          auto seen = ReadBack(c, accounts[k].first, accounts[k].second);
          std::lock_guard lock(mutex);
          // An account that cannot sign in gets no entry, and its absence is what tells Compare
          // that it is gone. The lock is taken after ReadBack, so threads do not wait for each
          // other's network traffic.
          if (seen) observed.emplace(accounts[k].first, std::move(*seen));
        }
      } catch (const ServerGone&) {
        std::lock_guard lock(mutex);
        failure = "the server went away during the check";
      } catch (const std::exception& e) {
        std::lock_guard lock(mutex);
        failure = e.what();
      }
    });
  }
  for (auto& th : pool) th.join();
  // A failed thread leaves its remaining accounts unread, and Compare would take them for lost. So
  // the check stops with 3, which a script can tell from 1 for real losses.
  if (!failure.empty()) {
    std::cerr << "crash_driver verify: " << failure << std::endl;
    return 3;
  }
  const auto verdict = CrashJournal::Compare(*journal, observed, startingPurse);
  for (const auto& problem : verdict.problems) std::cout << "lost: " << problem << "\n";
  std::cout << "crash_driver verify: " << accounts.size() << " accounts, " << verdict.acknowledged
            << " acknowledged writes, " << verdict.lost << " lost" << std::endl;
  return verdict.lost == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// check

int Check(const Options& o) {
  const std::string file = o.Get("db");
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a wrong path fails instead of making a new empty database that
  // would pass. Write access lets SQLite recover from a journal left behind by a killed server.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::cout << "crash_driver check: cannot open " << file << ": " << (db ? sqlite3_errmsg(db) : "?") << std::endl;
    // SQLite usually hands out a handle even when opening fails, and it has to be closed as well;
    // closing a null one does nothing.
    sqlite3_close(db);
    return 1;
  }
  std::vector<std::string> problems;
  // A sound database answers integrity_check with the single row "ok" and foreign_key_check with
  // no rows, so one test on the first column serves both. For a broken key that column names the
  // table.
  for (const char* pragma : {"PRAGMA integrity_check", "PRAGMA foreign_key_check"}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) != SQLITE_OK) {
      problems.push_back(std::string(pragma) + ": " + sqlite3_errmsg(db));
      continue;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const std::string row = text ? text : "";
      if (row != "ok") problems.push_back(std::string(pragma) + ": " + row);
    }
    // Stepping can also stop on an error, for instance in a damaged page, and that must not pass
    // for the end of the rows.
    if (rc != SQLITE_DONE) problems.push_back(std::string(pragma) + ": " + sqlite3_errmsg(db));
    // Has to come before sqlite3_close, which refuses to close while a statement is still open.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  for (const auto& p : problems) std::cout << p << "\n";
  std::cout << "crash_driver check: " << (problems.empty() ? "integrity ok" : "integrity FAILED") << std::endl;
  return problems.empty() ? 0 : 1;
}

int Settings(const Options& o) {
  const auto result = crash::SettingsCrash::Run(o.Get("folder"), std::stoi(o.Get("kills")));
  for (const auto& p : result.problems) std::cout << p << "\n";
  std::cout << "crash_driver settings: " << result.kills << " kills, " << result.saves << " saves returned, "
            << result.problems.size() << " torn or lost" << std::endl;
  return result.problems.empty() ? 0 : 1;
}

}  // namespace

// Exit codes: 0 for success, 1 when a check found damage or loss, 2 for wrong usage or an error,
// and 3 when verify could not finish reading.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: crash_driver write|verify|check|settings --option value ...\n";
    return 2;
  }
  try {
    const std::string mode = argv[1];
    const Options o = ParseOptions(argc, argv);
    if (mode == "write") {
      // Losing the server is the purpose of a write run, so it returns 0 once Run comes back.
      Writer(o).Run();
      return 0;
    }
    if (mode == "verify") return Verify(o);
    if (mode == "check") return Check(o);
    if (mode == "settings") return Settings(o);
    std::cerr << "crash_driver: unknown mode " << mode << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "crash_driver: " << e.what() << std::endl;
    return 2;
  }
}
