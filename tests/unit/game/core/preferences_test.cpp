#include "game/core/preferences.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/settings_store.hpp"
#include "game/core/pref_keys.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
 protected:
  // A run of the game: a world on the settings folder, as a restart would make it.
  std::unique_ptr<engine::World> Start() {
    return std::make_unique<engine::World>(gametest::QuietOptions(folder_.string()));
  }

  // The game makes the profile folder at its first start.
  test_support::TempDir temp_{"prefs"};
  fs::path folder_ = temp_ / "profile";
};

TEST_F(PreferencesTest, AFreshInstallReadsTheDefaultsAndWritesNothing) {
  auto world = Start();
  const game::Preferences& p = game::Preferences::Instance();
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(p.WinAvg(), 1.0f);
  EXPECT_EQ(p.Sound(), 1);
  EXPECT_EQ(p.Music(), 1);
  EXPECT_EQ(p.RankStarts(), 0);
  EXPECT_EQ(p.ItemSelected(), 0);
  EXPECT_EQ(p.HelpShow(), 0);
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(p.BuyItem(n), 0) << "buyItem" << n;
  EXPECT_FALSE(world->settings().HasKey(game::PrefKeys::level));
}

TEST_F(PreferencesTest, ChangedSwitchesSurviveARestart) {
  {
    auto world = Start();
    game::Preferences::Instance().SetSound(0);
    game::Preferences::Instance().SetWinAvg(0.25f);
  }
  auto world = Start();
  EXPECT_EQ(game::Preferences::Instance().Sound(), 0);
  EXPECT_EQ(game::Preferences::Instance().Music(), 1);
  EXPECT_EQ(game::Preferences::Instance().WinAvg(), 0.25f);
  // The average is stored as a float, the rest as ints: other screens read the keys directly.
  EXPECT_EQ(world->settings().GetFloat(game::PrefKeys::winAvg, -1), 0.25f);
  EXPECT_EQ(world->settings().GetInt(game::PrefKeys::sound, -1), 0);
}

// A setter saves the whole record, and flushes it: a field changed directly earlier in the run
// reaches the disk even if the run then ends without an orderly shutdown.
TEST_F(PreferencesTest, ASetterSavesEveryFieldToDiskAtOnce) {
  auto world = Start();
  auto& p = game::Preferences::Instance();
  p._helpScreen = 3;
  p.SetBuyItem3(1);

  engine::SettingsStore fromDisk(folder_.string());
  EXPECT_EQ(fromDisk.GetInt(game::PrefKeys::helpScreen), 3);
  EXPECT_EQ(fromDisk.GetInt("buyItem3"), 1);
  EXPECT_EQ(fromDisk.GetInt(game::PrefKeys::level), 1);
}

}  // namespace
