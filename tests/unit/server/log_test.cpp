/*
 * Covers how the server log guards itself against what clients send and cause. Text from a peer is
 * escaped and cut before it can enter a line, lines about one connection are held to a budget for
 * each time window, and the file is rotated by size. The budget test passes its own time points,
 * so no real waiting is needed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "server/log.hpp"
#include "server/peer_text.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using server::Log;
using namespace std::chrono_literals;

TEST(PeerText, EscapesWhatCouldForgeOrReorderALineAndCutsLongText) {
  struct Case {
    std::string in, out;
  };
  // Quotes and backslashes are escaped as well, so an escape in the output cannot be confused with
  // the same characters typed by the peer. Some literals are split because a hex escape would
  // otherwise swallow the hex digit "b" after it.
  const std::vector<Case> cases = {
      {"alice", "alice"},
      {"Zoë 東京 مريم", "Zoë 東京 مريم"},
      {"x\n2026-12-24T10:00:00.000Z INFO  client 9 signed in", "x\\n2026-12-24T10:00:00.000Z INFO  client 9 signed in"},
      {"a\rb\tc", "a\\rb\\tc"},
      {"\x1b[2J", "\\x1b[2J"},
      {"say \"hi\" \\o/", "say \\\"hi\\\" \\\\o/"},
      {"ali\u202ece", "ali\\u{202e}ce"},
      {"a\u2028b\u2067c", "a\\u{2028}b\\u{2067}c"},
      {"a\xc2\x85"
       "b",
       "a\\u{0085}b"},
      {"a\xff"
       "b\xe2\x80",
       "a\\xffb\\xe2\\x80"},
      {std::string(100, 'a'), std::string(64, 'a') + "... (100 bytes in all)"},
  };
  for (const auto& c : cases) EXPECT_EQ(server::PeerText(c.in), c.out) << c.in;
}

TEST(Log, HoldsBackLinesBeyondAConnectionsBudget) {
  Log log;
  log.SetStderr(false);
  std::vector<std::string> lines;
  log.SetSink([&](Log::Level, std::string_view line) { lines.emplace_back(line); });
  const auto t0 = Log::Clock::time_point{} + 1h;
  // At 10 microseconds apart, all 10000 lines fall within 0.1 s, well inside one window.
  for (int i = 0; i < 10000; ++i) log.Limited(7, Log::Level::Warning, "bad frame " + std::to_string(i), t0 + i * 10us);
  // The extra line is the notice that further ones are held back.
  ASSERT_EQ(lines.size(), Log::LimitedLines + 1u);
  EXPECT_EQ(lines.back(), "client 7 caused 20 lines within 10 s; further ones are held back for a while");
  // Another connection has a budget of its own.
  log.Limited(8, Log::Level::Warning, "other", t0 + 1s);
  EXPECT_EQ(lines.back(), "other");
  // Once the window has passed, the count of what was held back comes first.
  lines.clear();
  log.Limited(7, Log::Level::Warning, "later", t0 + Log::LimitWindow + 1s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "client 7: " + std::to_string(10000 - Log::LimitedLines) + " more lines about it were held back");
  EXPECT_EQ(lines[1], "later");
}

TEST(Log, RotatesTheFileBySize) {
  // The log makes its folder.
  const test_support::TempDir temp("log-test");
  const fs::path file = temp / "logs" / "server.log";
  {
    Log log;
    log.SetStderr(false);
    log.OpenFile(file, 1000);
    // Each message has at least 46 characters, so 200 of them exceed 9000 bytes and force many
    // rotations at a limit of 1000.
    for (int i = 0; i < 200; ++i) log.Info("line " + std::to_string(i) + std::string(40, '.'));
  }
  EXPECT_LT(fs::file_size(file), 1000u);
  for (int n = 1; n <= Log::KeptFiles; ++n) {
    const fs::path old = file.string() + "." + std::to_string(n);
    ASSERT_TRUE(fs::exists(old)) << old;
    EXPECT_LT(fs::file_size(old), 1100u);
  }
  EXPECT_FALSE(fs::exists(file.string() + "." + std::to_string(Log::KeptFiles + 1)));
}

}  // namespace
