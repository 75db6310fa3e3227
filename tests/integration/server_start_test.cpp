// Starting the server on a port that is taken.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "server/server.hpp"
#include "tests/support/test_server.hpp"

namespace {

namespace fs = std::filesystem;

// A port held by a listening socket for the life of the object.
class TakenPort {
 public:
  TakenPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~TakenPort() { ::close(fd_); }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A first start whose port is taken used to spend seconds making a 4096-bit key pair before it
// found out, and left the pair behind. Both the game port and the web port are checked first.
TEST(ServerStart, APortThatIsTakenFailsTheStartBeforeAnyKeyIsMade) {
  struct Case {
    bool webPortTaken;
    const char* says;
  };
  for (const Case c : {Case{false, "Cannot listen on"}, Case{true, "Cannot listen for HTTP on"}}) {
    TakenPort taken;
    testing_support::DataDir dir("taken-port");
    fs::remove(dir.Path() / "server_key.pem");  // a first start: no key pair yet
    server::ServerSettings settings;
    settings.dataDir = dir.Path();
    settings.bindAddress = "127.0.0.1";
    settings.port = c.webPortTaken ? 0 : taken.port();
    if (c.webPortTaken) settings.httpPort = taken.port();
    settings.hashIterations = 1000;
    settings.logToStderr = false;
    server::Server srv(settings);
    try {
      srv.Start();
      ADD_FAILURE() << "the server started on a port that is taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(settings.PrivateKeyFile())) << c.says;
    EXPECT_FALSE(fs::exists(settings.PublicKeyFile())) << c.says;
  }
}

}  // namespace
