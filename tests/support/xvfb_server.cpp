/*
 * Runs child processes for the tests: an X server that lives as long as its object, and single
 * programs run to their end under a time limit. Both use pipe, fork and exec, and the parent
 * learns what the child has to say from the pipe's read end. Start leaves the child's pid in the
 * object, and the destructor uses it to stop and reap the child, also after a start that timed
 * out.
 */
#include "xvfb_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace render_test {

bool XvfbServer::Installed() {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(path, dir, ':'))
    if (access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
  return false;
}

bool XvfbServer::Start(std::string* why) {
  if (!Installed()) {
    *why = "Xvfb is not installed (apt-get install xvfb)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *why = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Goes with us even when we crash.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    // The pipe's write end stays open across exec, so its number is all Xvfb needs to write to it.
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
    // Reached only when exec failed. _exit skips the exit handlers and stream buffers copied from
    // the parent.
    _exit(127);
  }
  // While the parent held its own write end, read would never report end of file after the child's
  // death.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    *why = "fork failed";
    return false;
  }
  // Xvfb writes the display number and a newline once it accepts clients.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // Waking every 200 ms lets the loop look at the deadline even when nothing arrives.
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    *why = "Xvfb did not start";
    return false;
  }
  // "99\n" becomes ":99".
  display_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

XvfbServer::~XvfbServer() {
  // The pid is -1 without a child, and kill(-1, ...) would signal every process we may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // 50 tries 20 ms apart give it about a second to end by itself before SIGKILL.
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutSeconds) {
  RunResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    // putenv keeps the pointer instead of copying, which is enough here: the strings live until
    // exec replaces the process.
    for (const auto& e : env) {
      if (e.find('=') == std::string::npos) unsetenv(e.c_str());
      else putenv(const_cast<char*>(e.c_str()));
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, so argv[0] must be the program's path.
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  // Without O_NONBLOCK, read would wait on a silent child and the time limit would never be
  // checked.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  bool exited = false;
  // Emptying the pipe each round keeps a talkative child from blocking on a full one.
  while (!exited) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(fds[0]);
      r.output += "\n[killed after the time limit]";
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Takes what the child wrote between the last read and its exit.
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace render_test
