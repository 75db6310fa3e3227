#pragma once

#include <optional>
#include <string>

namespace engine {

// Replaces `path` with `contents` so that a crash at any moment leaves either the old or the new
// file: write a temporary file beside it, fsync, rename over, fsync the directory. The file gets
// `mode` (the temporary is created with it, so the contents are never readable by others).
// Returns an error text, or nothing on success.
std::optional<std::string> WriteFileAtomically(const std::string& path, const std::string& contents,
                                               unsigned mode = 0644);

// Reads a whole file; nothing when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace engine
