#pragma once
// A folder of the fuzz run's own under $TMPDIR (or /tmp), made once per process and removed at
// exit, for targets whose code under test reads files.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_check.hpp"

inline const std::filesystem::path& FuzzTempFolder() {
  static const std::filesystem::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gallopra-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(FuzzTempFolder(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}
