/*
 * Reads whole files and replaces them through a temporary file named after the target and the
 * writing process. WriteFileAtomically fills and syncs that file before renaming it over the
 * target, and a failure after creating it removes it again. RemoveStaleTemporaries finds leftovers
 * by the same name pattern and uses the process number in it to tell whether the writer still
 * runs, so the pattern must change in both places together.
 */
#include "base/file_io.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace base {

namespace {

std::string Errno(const char* what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Gives up on the temporary file; returns the error text of `what` with the errno it failed with.
std::string Abandon(int fd, const std::string& temp, const char* what) {
  // Saved first, because close and unlink may overwrite errno.
  const int error = errno;
  ::close(fd);
  ::unlink(temp.c_str());
  return Errno(what, temp, error);
}

// The temporary file a write of `path` by process `pid` uses.
std::string TemporaryOf(const std::string& path, pid_t pid) { return path + ".tmp." + std::to_string(pid); }

}  // namespace

std::optional<std::string> WriteFileAtomically(const std::string& path, const std::string& contents, unsigned mode) {
  const std::filesystem::path target(path);
  std::error_code ec;
  // An error here is not reported: if the folder is still missing, open fails and gives the
  // reason.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string temp = TemporaryOf(path, ::getpid());
  ::unlink(temp.c_str());  // a leftover of a crashed run; O_EXCL below refuses anything in its place
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return Errno("cannot create", temp, errno);
  if (::fchmod(fd, mode) != 0) return Abandon(fd, temp, "cannot set the mode of");  // the umask may have narrowed it
  const char* p = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    // write may take fewer bytes than asked: if 60 of 100 go out, the loop continues with the
    // other 40.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Abandon(fd, temp, "cannot write");
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Synced before the rename, or a crash could leave the target's name on incomplete data.
  if (::fsync(fd) != 0) return Abandon(fd, temp, "cannot sync");
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Errno("cannot replace", path, error);
  }
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  // The new file is already in place, so a failed folder sync is not reported.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string prefix = target.filename().string() + ".tmp.";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // At most 9 digits are accepted, so stol cannot overflow and the number fits pid_t.
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() - prefix.size() > 9) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    // Alive (or someone else's, EPERM): its write may be under way.
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    // Kept apart from ec, which ends the loop when set: one failed removal must not stop the rest.
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file gives an empty string, not nullopt: copying nothing sets the failure flag on ss,
  // not on in.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

}  // namespace base
