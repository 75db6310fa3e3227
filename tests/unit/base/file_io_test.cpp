#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/file_io.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  test_support::TempDir temp_{"fileio"};
  const fs::path& dir_ = temp_.Path();
};

// A secret (a key, a token secret, a saved password) must never be readable by others, not even
// between creating the file and narrowing its mode, whatever the umask says.
TEST_F(FileIoTest, TheFileHasItsModeFromTheStartAndReplacesTheOld) {
  const auto file = (dir_ / "nested" / "secret.bin").string();
  ASSERT_FALSE(base::WriteFileAtomically(file, "old", 0644));
  const mode_t previous = ::umask(0);
  const auto error = base::WriteFileAtomically(file, std::string("new\0bytes", 9), 0600);
  ::umask(previous);
  ASSERT_FALSE(error) << *error;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(base::ReadWholeFile(file), std::string("new\0bytes", 9));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "nested"), fs::directory_iterator{}), 1)
      << "no temporary file stays behind";
}

TEST_F(FileIoTest, AFailedWriteSaysWhyAndLeavesNothing) {
  const auto blocker = dir_ / "not-a-folder";
  ASSERT_FALSE(base::WriteFileAtomically(blocker.string(), "x"));
  const auto error = base::WriteFileAtomically((blocker / "file").string(), "y");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("not-a-folder"), std::string::npos) << *error;
  EXPECT_FALSE(base::ReadWholeFile((dir_ / "missing").string()));
}

// A process killed between creating its temporary file and the rename leaves it behind; only those
// of processes that are gone are removed, and nothing else in the folder.
TEST_F(FileIoTest, StaleTemporariesOfEndedProcessesGoAndAllElseStays) {
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const auto file = (dir_ / "settings.json").string();
  const std::string leftover = file + ".tmp." + std::to_string(gone);
  const std::string ours = file + ".tmp." + std::to_string(::getpid());
  const std::string parent = file + ".tmp." + std::to_string(::getppid());
  const std::string others[] = {file, ours, parent, file + ".tmp.x1", (dir_ / "other.json.tmp.1").string()};
  ASSERT_FALSE(base::WriteFileAtomically(leftover, "password"));
  for (const auto& keep : others) ASSERT_FALSE(base::WriteFileAtomically(keep, "{}"));
  base::RemoveStaleTemporaries(file);
  EXPECT_FALSE(fs::exists(leftover));
  for (const auto& keep : others) EXPECT_TRUE(fs::exists(keep)) << keep;
}

}  // namespace
