/*
 * Writes settings through a store on a temporary folder, then checks the result through a second
 * store or by looking at the files themselves. Closing one store before opening the next matters,
 * because only then do the values have to come from disk. The later tests spoil the folder or the
 * file and check that old values or defaults still come back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/file_io.hpp"
#include "engine/platform/settings_store.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // The store makes its folder: it does not exist before the test.
  test_support::TempDir temp{"settings"};
  fs::path dir = temp / "settings";
};

TEST_F(SettingsTest, ValuesSurviveARestartOfTheStoreWithTheirKinds) {
  {
    engine::SettingsStore s(dir.string());
    s.SetInt("level", 4);
    s.SetFloat("winAvg", 0.75f);
    // The quotes check that the text is escaped on writing and restored on reading.
    s.SetString("username", "Guest 42 \"quoted\"");
    s.SetString("password", "secret");
    EXPECT_TRUE(s.Save());
  }
  engine::SettingsStore s(dir.string());
  EXPECT_EQ(s.GetInt("level", 1), 4);
  EXPECT_FLOAT_EQ(s.GetFloat("winAvg", 1), 0.75f);
  EXPECT_EQ(s.GetString("username"), "Guest 42 \"quoted\"");
  EXPECT_EQ(s.GetString("password"), "secret");
  EXPECT_EQ(s.GetInt("sound", 1), 1) << "absent keys give the default";
  EXPECT_FALSE(s.HasKey("sound"));
  EXPECT_EQ(s.GetInt("winAvg", -1), -1) << "a float is not read back as an int";
}

TEST_F(SettingsTest, PasswordLivesOnlyInTheOwnerOnlyCredentialFile) {
  engine::SettingsStore s(dir.string());
  s.SetString("username", "rider");
  s.SetString("password", "hunter2");
  ASSERT_TRUE(s.Save());
  struct stat st {};
  ASSERT_EQ(::stat((dir / engine::SettingsStore::kCredentialsFile).c_str(), &st), 0);
  // The mask drops the file-type bits, leaving the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto plain = base::ReadWholeFile((dir / engine::SettingsStore::kSettingsFile).string());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->find("hunter2"), std::string::npos);
}

TEST_F(SettingsTest, UnsavedChangesAreWrittenWhenTheStoreCloses) {
  { engine::SettingsStore(dir.string()).SetInt("music", 0); }
  EXPECT_EQ(engine::SettingsStore(dir.string()).GetInt("music", 1), 0);
}

TEST_F(SettingsTest, AFailedWriteLeavesTheOldFileWhole) {
  {
    engine::SettingsStore s(dir.string());
    s.SetInt("level", 3);
    ASSERT_TRUE(s.Save());
  }
  // A crash between writing the temporary file and renaming it leaves only a stray temporary.
  std::ofstream(dir / "settings.json.tmp.1") << "{ half";
  // Without write permission no file can be created or renamed in the folder, yet the existing one
  // can still be read.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  {
    engine::SettingsStore s(dir.string());
    s.SetInt("level", 9);
    // Root is not bound by folder permissions, so its save may succeed; that is why level may be 9
    // below.
    if (::geteuid() != 0) {
      EXPECT_FALSE(s.Save()) << "a refused write is reported";
    }
  }
  // Restored after the store has closed, so its closing write meets the read-only folder too.
  fs::permissions(dir, fs::perms::owner_all);
  int level = engine::SettingsStore(dir.string()).GetInt("level");
  EXPECT_TRUE(level == 3 || level == 9) << "the file is either the old or the new one, never broken";
}

TEST_F(SettingsTest, DamagedFileIsSetAsideAndDefaultsApply) {
  fs::create_directories(dir);
  // The unnamed stream closes at the end of the statement, so the text is on disk before the store
  // opens.
  std::ofstream(dir / "settings.json") << "{ not json";
  engine::SettingsStore s(dir.string());
  EXPECT_EQ(s.GetInt("level", 1), 1);
  EXPECT_TRUE(fs::exists(dir / "settings.json.damaged"));
}

}  // namespace
