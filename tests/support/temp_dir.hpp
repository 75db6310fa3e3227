#pragma once
// A fresh folder of a test's own under the system's temporary folder: named after what it is for,
// the process and a counter (so parallel runs and several folders per test never meet), open to
// its owner only, and removed with all it holds when the object goes.
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TempDir {
 public:
  explicit TempDir(std::string_view name);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
