// The crash driver's verdict: what counts as an acknowledged write lost, and what a crash may
// legitimately leave undone.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/crash/crash_journal.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using crash::CrashJournal;
using Observed = CrashJournal::Observed;

// Bob and cy have no purse lines, so this is also the purse they must still show.
constexpr std::int64_t kStart = 50000;

// Eight of these lines are acknowledged writes: ann has five (account, horse, purse, request,
// friends), bob two and cy one. The three maybe-purse lines do not count.
constexpr const char* kJournal =
    "account ann pwA\n"
    "account bob pwB\n"
    "account cy pwC\n"
    "maybe-purse ann 49800\n"
    "maybe-purse ann 48800\n"
    "horse ann 1\n"
    "purse ann 48800\n"
    "maybe-purse ann 48600\n"
    "request ann bob\n"
    "friends ann bob\n"
    "request bob cy\n";

// The accounts as the server must show them when nothing was lost.
std::map<std::string, Observed> Intact() {
  // Ann's last set, the open requests, is empty because the friends line closed her request to
  // bob.
  return {{"ann", Observed{48800, {1}, {"bob"}, {}}},
          {"bob", Observed{kStart, {}, {"ann"}, {"cy"}}},
          {"cy", Observed{kStart, {}, {}, {}}}};
}

struct Case {
  const char* name;
  // A plain function pointer is enough, as the lambdas below capture nothing.
  void (*damage)(std::map<std::string, Observed>&);
  std::size_t lost;
};

TEST(CrashJournal, CountsEachAcknowledgedWriteThatIsGoneAndNothingACrashMayUndo) {
  const Case cases[] = {
      {"intact", [](auto&) {}, 0},
      {"the unanswered fee after the last answer landed", [](auto& o) { o["ann"].purse = 48600; }, 0},
      {"the purse went back before the answered purchase", [](auto& o) { o["ann"].purse = 49800; }, 1},
      {"a purse no request ever asked for", [](auto& o) { o["bob"].purse = 1; }, 1},
      {"the bought horse is gone", [](auto& o) { o["ann"].horses.clear(); }, 1},
      {"the friendship is gone", [](auto& o) { o["ann"].friends.clear(); }, 1},
      {"the open request is gone", [](auto& o) { o["bob"].asked.clear(); }, 1},
      {"the open request was accepted meanwhile",
       [](auto& o) {
         o["bob"].asked.clear();
         o["bob"].friends.insert("cy");
       },
       0},
      // ann's sign-up, purse, horse, request and friendship.
      {"ann's account is gone", [](auto& o) { o.erase("ann"); }, 5},
  };
  // Each case damages its own fresh copy, so no damage carries over to the next.
  for (const Case& c : cases) {
    auto observed = Intact();
    c.damage(observed);
    const auto verdict = CrashJournal::Compare(kJournal, observed, kStart);
    // The total comes from the journal alone and stays 8 even when ann's account is erased.
    EXPECT_EQ(verdict.acknowledged, 8u) << c.name;
    EXPECT_EQ(verdict.lost, c.lost) << c.name;
    EXPECT_EQ(verdict.problems.empty(), c.lost == 0) << c.name;
  }
}

// Rae's 123 differs from the starting 50000 and would be a loss without the racer line. Zed has no
// account line, so the lookup throws; the rank line has all its words and fails on its kind
// instead.
TEST(CrashJournal, ARacersPurseIsNotComparedAndAnUnknownLineIsAnError) {
  const std::string racing = "account rae pwR\nracer rae\n";
  EXPECT_EQ(CrashJournal::Compare(racing, {{"rae", Observed{123, {}, {}, {}}}}, kStart).lost, 0u);
  EXPECT_THROW(CrashJournal::Replay("account ann pwA\nhorse zed 1\n", kStart), std::runtime_error);
  EXPECT_THROW(CrashJournal::Replay("rank ann 1\n", kStart), std::runtime_error);
}

TEST(CrashJournal, LinesWrittenAreReadBackInOrder) {
  test_support::TempDir dir("journal");
  const std::string file = (dir.Path() / "journal").string();
  {
    // The inner scope closes this journal before the next one opens the same file, which shows
    // that reopening appends rather than truncates.
    CrashJournal j(file);
    j.Write("account ann pwA");
  }
  // The temporary is destroyed at the end of the statement, so the file is closed before it is
  // read.
  CrashJournal(file).Write("purse ann 10");
  const auto text = CrashJournal::ReadFile(file);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "account ann pwA\npurse ann 10\n");
  EXPECT_EQ(CrashJournal::Replay(*text, kStart).at("ann").purse, 10);
}

}  // namespace
