// The client's settings files under SIGKILL at random moments (see settings_crash.hpp).
#include <gtest/gtest.h>

#include "tests/crash/settings_crash.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

TEST(SettingsCrash, EveryKillLeavesBothFilesWholeAndNoOlderThanTheLastReturnedSave) {
  test_support::TempDir dir("settings-crash");
  const auto result = crash::SettingsCrash::Run((dir.Path() / "profile").string(), 25);
  EXPECT_EQ(result.kills, 25);
  EXPECT_GT(result.saves, 0) << "no save returned before any kill: the loop proved nothing";
  for (const auto& problem : result.problems) ADD_FAILURE() << problem;
}

}  // namespace
