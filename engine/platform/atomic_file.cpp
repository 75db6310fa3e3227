/*
 * Replaces files by way of a temporary and a rename, and reads whole files into a string. A failed
 * write, sync or rename removes the temporary and returns a text with the step, the path and the
 * system's reason.
 */
#include "engine/platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Reads errno, so it has to run before close() or unlink() can overwrite it.
std::string Errno(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::string& path, const std::string& contents,
                                               unsigned mode) {
  std::filesystem::path target(path);
  std::error_code ec;
  // `ec` is not looked at: if the directory is still missing, open() below fails and reports it.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // Beside the target because rename() cannot cross file systems.
  std::string tmp = path + ".tmp." + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return Errno("cannot create", tmp);
  ::fchmod(fd, mode);  // the umask may have narrowed it; never widen beyond `mode` though
  const char* p = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    // write() may take only a part: if 4 of 10 bytes go out, the next round starts at the fifth
    // with 6 left.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A signal came before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      auto err = Errno("cannot write", tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return err;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (::fsync(fd) != 0) {
    auto err = Errno("cannot sync", tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return err;
  }
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    auto err = Errno("cannot replace", path);
    ::unlink(tmp.c_str());
    return err;
  }
  // The new name is an entry in the directory, which needs its own sync. Failure is not reported,
  // as the file is already replaced.
  std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // For an empty file this sets only the failbit of `ss`, so the result is an empty string, not
  // nullopt.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace engine
