// The real gallopra-server program: a purse acknowledged before SIGKILL is there after a restart,
// and a forged one is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "net/login_subjects.hpp"
#include "net/message_reader.hpp"
#include "tests/support/test_client.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

class ServerProcess {
 public:
  explicit ServerProcess(const fs::path& dataDir) : dataDir_(dataDir) {}
  ~ServerProcess() { Kill(SIGKILL); }

  // Starts the program and waits for its "listening" log line; returns the game port.
  std::uint16_t Start() {
    const fs::path log = dataDir_ / "log" / "gallopra-server.log";
    std::error_code ec;
    const auto before = fs::exists(log, ec) ? fs::file_size(log, ec) : 0;
    pid_ = fork();
    if (pid_ == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 2);
      execl(GALLOPRA_SERVER_BINARY, GALLOPRA_SERVER_BINARY, "--data", dataDir_.c_str(), "--port", "0", "--bind",
            "127.0.0.1", "--hash-iterations", "1000", "--workers", "2", static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::regex listening("Game server listening on 127\\.0\\.0\\.1 port ([0-9]+)");
    for (int i = 0; i < 600; ++i) {
      std::ifstream in(log);
      in.seekg(static_cast<std::streamoff>(before));
      std::string line;
      while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, listening)) return static_cast<std::uint16_t>(std::stoi(m[1]));
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return 0;
      }
      std::this_thread::sleep_for(50ms);
    }
    return 0;
  }

  // Returns the exit status as waitpid reports it.
  int Kill(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  fs::path dataDir_;
  pid_t pid_ = -1;
};

std::int64_t SignInAndReadPurse(TestClient& c, const std::string& name, const std::string& password) {
  c.Login(name, password);
  auto m = c.Next();
  if (!m || m->Tag() != net::LoginSubjects::LoginSuccess) return -1;
  return m->GetReader().ReadInt64();
}

TEST(ServerProcess, APurseAcknowledgedBeforeSigkillSurvivesTheRestart) {
  DataDir dir("process");
  ServerProcess process(dir.Path());
  std::uint16_t port = process.Start();
  ASSERT_NE(port, 0) << "gallopra-server did not start";
  {
    TestClient c;
    ASSERT_TRUE(c.Connect(port));
    c.AddUser("alice", "a-pw");
    auto created = c.Next();
    ASSERT_TRUE(created);
    ASSERT_EQ(created->Tag(), net::LoginSubjects::AddUserSuccess);
    ASSERT_EQ(SignInAndReadPurse(c, "alice", "a-pw"), 50000);
    c.UpdateCash("alice", 31415);  // a spend, which the server takes as it is
    // The reply to a later request of the same connection is the acknowledgement.
    c.Send(net::LoginSubjects::LogoutUser);
    auto ack = c.Next();
    ASSERT_TRUE(ack);
    ASSERT_EQ(ack->Tag(), net::LoginSubjects::LogoutSuccess);
    const int status = process.Kill(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  port = process.Start();
  ASSERT_NE(port, 0) << "gallopra-server did not start again";
  TestClient c;
  ASSERT_TRUE(c.Connect(port));
  EXPECT_EQ(SignInAndReadPurse(c, "alice", "a-pw"), 31415);
  // A stop signal ends the program cleanly.
  const int status = process.Kill(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A forged purse gets no more than what the server can explain without a race (the day's reward
// and the hour's videos), and a restart does not make the day's reward due again.
TEST(ServerProcess, AForgedPurseIsRefusedBeforeAndAfterARestart) {
  DataDir dir("process-forged");
  ServerProcess process(dir.Path());
  std::uint16_t port = process.Start();
  ASSERT_NE(port, 0) << "gallopra-server did not start";
  constexpr std::int64_t kForged = 1'000'000'000'000;
  constexpr std::int64_t kExplained = 50000 + 2000 + 10 * 2000;
  auto forge = [&](std::uint16_t at) {
    TestClient c;
    EXPECT_TRUE(c.Connect(at));
    const std::int64_t before = SignInAndReadPurse(c, "alice", "a-pw");
    c.UpdateCash("alice", kForged);
    c.Send(net::LoginSubjects::LogoutUser);
    auto ack = c.Next();
    EXPECT_TRUE(ack && ack->Tag() == net::LoginSubjects::LogoutSuccess);
    return before;
  };
  {
    TestClient c;
    ASSERT_TRUE(c.Connect(port));
    c.AddUser("alice", "a-pw");
    auto created = c.Next();
    ASSERT_TRUE(created && created->Tag() == net::LoginSubjects::AddUserSuccess);
  }
  EXPECT_EQ(forge(port), 50000);
  const int status = process.Kill(SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(status));
  port = process.Start();
  ASSERT_NE(port, 0) << "gallopra-server did not start again";
  EXPECT_EQ(forge(port), kExplained);
  TestClient c;
  ASSERT_TRUE(c.Connect(port));
  EXPECT_EQ(SignInAndReadPurse(c, "alice", "a-pw"), kExplained);
}

TEST(ServerProcess, RefusesToStartWithAPrivateKeyOthersCanRead) {
  DataDir dir("badkey");
  ::chmod((dir.Path() / "server_key.pem").c_str(), 0644);
  ServerProcess process(dir.Path());
  EXPECT_EQ(process.Start(), 0);
  std::ifstream in(dir.Path() / "log" / "gallopra-server.log");
  std::ostringstream text;
  text << in.rdbuf();
  // The refusal goes to stderr (discarded here); the server must not have listened.
  EXPECT_EQ(text.str().find("listening"), std::string::npos);
}

}  // namespace
