// The HTTP side service under peers that hold connections open, trickle, or send too much.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "server/web/http_service.hpp"
#include "server/web/server_clock.hpp"
#include "tests/support/test_server.hpp"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

// A raw connection from the loopback address `source` (127.x.y.z: each is an address of its own).
class Raw {
 public:
  Raw(const std::string& source, std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // Binding before connecting makes `source` the address the server sees. The port stays 0, so
    // the system picks a free one.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Raw() { ::close(fd_); }
  bool Send(const std::string& data) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. A partial write also counts as failure.
    return connected_ && ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
  }
  // Everything until the server closes, or what came within `limit`.
  std::string ReadAll(std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    std::string got;
    const auto end = Clock::now() + limit;
    char buffer[4096];
    for (;;) {
      // The time left is worked out anew on each turn, so `limit` bounds the whole call and not
      // each read. Running out of time returns what came without setting closed_.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return got;
      const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
      // 0 is an orderly close and a negative result an error such as a reset; both count as
      // closed.
      if (n <= 0) {
        closed_ = true;
        return got;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }
  bool Closed() const { return closed_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
// There is no blank line at the end, so the head stays unfinished and further letters only
// lengthen the X-Slow value.
const std::string kSlowHead = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

class HttpServiceTest : public ::testing::Test {
 protected:
  HttpServiceTest() : dir_("http"), server_(dir_.Path(), [](server::ServerSettings& s) { s.httpPort = 0; }) {
    server_.Start();
    // With httpPort 0 the system chooses the port, so it can be asked for only after Start.
    port_ = *server_.Get().HttpPort();
  }
  // Waits until the service serves `n` connections (they are taken on by its threads).
  bool WaitOpen(int n) {
    // 500 turns of 5 ms give up after about 2.5 seconds.
    for (int i = 0; i < 500; ++i) {
      if (server_.Get().Http().OpenConnections() == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  std::string Request(const std::string& request, const std::string& source = "127.0.0.1") {
    Raw c(source, port_);
    c.Send(request);
    return c.ReadAll();
  }

  DataDir dir_;
  TestServer server_;
  std::uint16_t port_ = 0;
};

TEST_F(HttpServiceTest, ACallerIsAnsweredWhileSlowClientsHoldTheirConnections) {
  // Held by pointer because a copied Raw would close the same descriptor twice.
  std::vector<std::unique_ptr<Raw>> slow;
  auto holdOne = [&](const std::string& source) {
    slow.push_back(std::make_unique<Raw>(source, port_));
    slow.back()->Send(kSlowHead);
  };
  for (int i = 0; i < 4; ++i) holdOne("127.0.0." + std::to_string(2 + i));
  ASSERT_TRUE(WaitOpen(4));
  const std::string answer = Request(kHealth);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos);
  // With every slot held, a newcomer is told to come back rather than left waiting; one slot
  // freed is enough.
  while (static_cast<int>(slow.size()) < server::HttpService::MaxConnections) holdOne("127.0.0.1");
  ASSERT_TRUE(WaitOpen(server::HttpService::MaxConnections));
  EXPECT_TRUE(Request(kHealth).starts_with("HTTP/1.1 503"));
  // Destroying the Raw closes its socket. The wait that follows lets the server notice, or the
  // next request could still meet a full house and get 503.
  slow.pop_back();
  ASSERT_TRUE(WaitOpen(server::HttpService::MaxConnections - 1));
  EXPECT_TRUE(Request(kHealth).starts_with("HTTP/1.1 200"));
}

TEST_F(HttpServiceTest, AHeadThatTricklesInIsCutAtItsDeadline) {
  Raw c("127.0.0.2", port_);
  ASSERT_TRUE(c.Send(kSlowHead));
  const auto start = Clock::now();
  // A byte every 200 ms would keep a per-read time-out waiting for ever.
  while (!c.Closed() && Clock::now() - start < std::chrono::seconds(6)) {
    // The result of Send is not checked, since the server may close at any turn. The 200 ms read
    // both paces the loop and notices the close.
    c.Send("a");
    c.ReadAll(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(c.Closed());
  // The two seconds are slack for scheduling. The loop stops by itself after 6 seconds if the
  // server never closes.
  EXPECT_LT(Clock::now() - start, server::HttpService::HeadTimeout + std::chrono::seconds(2));
}

TEST_F(HttpServiceTest, BodiesAreHeldToTheirRoutesLimitBeforeTheyAreRead) {
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  };
  // 100 brackets match the Content-Length of 100 in its case, so the body is complete and only its
  // nesting can be refused.
  const std::string deep(100, '[');
  // The first case announces 4000000 bytes and sends none, so its 413 has to come from the header
  // alone. The last body is 22 bytes with its newline, as its length says.
  const std::vector<Case> cases = {
      {"a body over the route's limit, not sent",
       "POST /social/login HTTP/1.1\r\nHost: x\r\nContent-Length: 4000000\r\n\r\n", "HTTP/1.1 413"},
      {"a body without a length", "POST /social/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
       "HTTP/1.1 411"},
      {"JSON nested too deep", "POST /social/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n" + deep,
       "HTTP/1.1 400"},
      {"a good request",
       "POST /social/login HTTP/1.1\r\nHost: x\r\nContent-Length: 22\r\n\r\n{\"user_id\": \"100001\"}\n",
       "HTTP/1.1 200"},
  };
  for (const auto& c : cases) {
    const std::string answer = Request(c.request);
    EXPECT_TRUE(answer.starts_with(c.status)) << c.what << ": " << answer.substr(0, 200);
  }
}

}  // namespace

namespace {

// The daily reward reads the year, month and day at fixed places of the clock's answer.
TEST_F(HttpServiceTest, TheClockScriptAnswersTheServersDateInUtc) {
  using std::chrono::sys_days;
  // One-digit month, day, hour and second show the zero padding that keeps each field at its
  // place.
  const auto march9 = sys_days{std::chrono::year{2024} / 3 / 9} + std::chrono::hours(5) + std::chrono::seconds(7);
  EXPECT_EQ(server::ServerClock::DateText(march9), "2024-03-09 05:00:07");

  // The date is taken on both sides of the request because midnight UTC may pass in between. The
  // first 10 characters are the year, month and day.
  const std::string before = server::ServerClock::DateText(std::chrono::system_clock::now()).substr(0, 10);
  const std::string reply = Request("GET /sdate.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  const std::string after = server::ServerClock::DateText(std::chrono::system_clock::now()).substr(0, 10);
  ASSERT_NE(reply.find("200 OK"), std::string::npos) << reply;
  const std::string body = reply.substr(reply.find("\r\n\r\n") + 4);
  // 19 is the length of a text like 2024-03-09 05:00:07, so a trailing newline would fail here.
  ASSERT_EQ(body.size(), 19u) << body;
  EXPECT_TRUE(body.starts_with(before) || body.starts_with(after)) << body;
}

}  // namespace
