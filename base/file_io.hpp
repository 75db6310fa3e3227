#pragma once

#include <optional>
#include <string>

namespace base {

// Replaces `path` with `contents` so that a crash at any moment leaves either the old or the new
// file: a temporary file beside it (created with `mode`, never through a link, so the contents are
// never readable by others even for a moment), fsync, rename over, fsync of the folder. Creates
// missing folders. Returns an error text, or nothing on success.
std::optional<std::string> WriteFileAtomically(const std::string& path, const std::string& contents,
                                               unsigned mode = 0644);

// Removes the temporary files that writes of `path` by processes now gone left behind (a process
// killed between creating its temporary file and the rename leaves one, which may hold a secret).
// Those of running processes are theirs to finish. Errors are ignored: a leftover only costs space.
void RemoveStaleTemporaries(const std::string& path);

// Reads a whole file; nothing when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace base
