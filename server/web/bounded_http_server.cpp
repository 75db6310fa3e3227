/*
 * Serves one HTTP request per connection under connection caps and time limits. An admitted socket
 * is wrapped in a DeadlineStream, which httplib reads and writes through, and a thread-local
 * pointer lets HeadArrived() find that stream and move its deadline. The socket is closed and its
 * place released once the request is done.
 */
#include "server/web/bounded_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "server/log.hpp"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// An address of another family gives an empty ip and leaves the port as the caller set it.
void AddressOf(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// A socket stream whose reads end at a deadline: first the head's, then the request's.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const BoundedHttpServer::Limits& limits)
      : sock_(sock), limits_(limits), deadline_(Clock::now() + limits.headTimeout) {}

  // With a head timeout of 10 s and a request timeout of 60 s, a head complete after 2 s moves the
  // deadline to 2 + 50 = 52 s from the start, and one complete at 10 s moves it to 60 s. The max
  // keeps the deadline from moving back.
  void HeadArrived() { deadline_ = std::max(deadline_, Clock::now() + limits_.requestTimeout - limits_.headTimeout); }

  bool is_readable() const override { return begin_ < end_ || Wait(POLLIN, true); }
  bool is_writable() const override { return Wait(POLLOUT, false); }

  // Hands out buffered bytes first and calls recv at most once, so it may return less than asked.
  // 0 means the peer closed, -1 a timeout or an error.
  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (!Wait(POLLIN, true)) return -1;
      const auto n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  // Writes wait up to ioTimeout and ignore the read deadline, so a reply can still go out after
  // it. The return may be less than size.
  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT, false)) return -1;
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
    // process.
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &length) == 0) AddressOf(a, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &length) == 0) AddressOf(a, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // Waits for the socket within the time left; reads also end at the deadline.
  bool Wait(short events, bool reading) const {
    auto left = limits_.ioTimeout;
    if (reading) {
      // Taken from the fixed deadline at each wait, so a client sending a byte at a time gains no
      // extra time.
      left = std::min(left, std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()));
      // A negative timeout would make poll wait without end.
      if (left.count() <= 0) return false;
    }
    pollfd p{sock_, events, 0};
    int r = 0;
    do {
      r = ::poll(&p, 1, static_cast<int>(left.count()));
    } while (r < 0 && errno == EINTR);
    // Hang-up and error count as ready, so the recv or send that follows reports the actual
    // outcome.
    return r > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
  }

  socket_t sock_;
  const BoundedHttpServer::Limits& limits_;
  Clock::time_point deadline_;
  char buffer_[4096];
  std::size_t begin_ = 0, end_ = 0;
};

// One per thread, as connections may be handled on several threads at once; null while this thread
// has no request.
thread_local DeadlineStream* current = nullptr;

void Close(socket_t sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace

void BoundedHttpServer::HeadArrived() {
  if (current) current->HeadArrived();
}

// A refused connection is closed without Release, since Admit gave it no place.
bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
  DeadlineStream stream(sock, limits_);
  std::string address;
  int port = 0;
  stream.get_remote_ip_and_port(address, port);
  if (!caps_.Admit(address)) {
    static constexpr char kBusy[] =
        "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\nRetry-After: 1\r\n\r\n";
    ::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    log_.Debug("http: turned away a connection from " + address + ": too many open");
    Close(sock);
    return false;
  }
  current = &stream;
  bool closed = false;
  const bool ok = process_request(stream, true, closed, nullptr);
  // Cleared before `stream` goes out of scope, or a later HeadArrived() on this thread would use a
  // dead object.
  current = nullptr;
  Close(sock);
  // Released after the close, with the same address that was admitted, so the place is not given
  // away while the socket is open.
  caps_.Release(address);
  return ok;
}

}  // namespace server
