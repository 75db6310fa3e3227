/*
 * Creates a uniquely named temporary folder and deletes it again on destruction.
 */
#include "tests/support/temp_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view name) {
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("gallopra-" + std::string(name) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // A reused process id can match a folder left by a killed run.
  fs::remove_all(path_);
  fs::create_directories(path_);
  ::chmod(path_.c_str(), 0700);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports filesystem errors without throwing, as suits a destructor.
  fs::remove_all(path_, ec);
}

}  // namespace test_support
