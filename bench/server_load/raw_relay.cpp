// The baseline of the server-load benchmark: a plain Asio relay on one thread that does what the
// game server does with a race message and nothing more. Connections are taken in groups of five
// in the order they arrive; each gets the id frame the game server sends; every frame a
// connection sends goes to each member of its group (the sender included) with the first two
// payload bytes replaced by the sender's id, as the game server relays a rider's movement.
//
//   bench_raw_relay [--port N]     prints "port <n>" once it listens; runs until killed
#include <sys/resource.h>

#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kGroup = 5;

class Connection;
using Group = std::array<std::weak_ptr<Connection>, kGroup>;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::ip::tcp::socket socket, std::uint16_t id, std::shared_ptr<Group> group)
      : socket_(std::move(socket)), id_(id), group_(std::move(group)) {}

  void Start() {
    const std::uint8_t frame[9] = {
        0, 0, 0, 5, 1, 0, 0, static_cast<std::uint8_t>(id_ >> 8), static_cast<std::uint8_t>(id_)};
    Queue(frame, sizeof frame);
    Read();
  }

  void Queue(const std::uint8_t* bytes, std::size_t n) {
    pending_.insert(pending_.end(), bytes, bytes + n);
    if (!writing_.empty()) return;
    Write();
  }

 private:
  void Read() {
    if (in_.size() - held_ < 4096) in_.resize(held_ + 4096);
    socket_.async_read_some(asio::buffer(in_.data() + held_, in_.size() - held_),
                            [self = shared_from_this()](std::error_code ec, std::size_t n) {
                              if (ec) return self->Close();
                              self->held_ += n;
                              self->Split();
                              self->Read();
                            });
  }

  // Relays every whole frame in the read buffer and keeps the rest.
  void Split() {
    std::size_t at = 0;
    while (held_ - at >= 7) {
      const std::uint8_t* p = in_.data() + at;
      const std::size_t length = (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (p[2] << 8) | p[3];
      if (length < 3 || length > 65536) return Close();
      if (held_ - at < 4 + length) break;
      std::uint8_t* frame = in_.data() + at;
      if (length >= 5) {
        frame[7] = static_cast<std::uint8_t>(id_ >> 8);
        frame[8] = static_cast<std::uint8_t>(id_);
      }
      for (auto& weak : *group_) {
        if (auto member = weak.lock()) member->Queue(frame, 4 + length);
      }
      at += 4 + length;
    }
    if (at) std::memmove(in_.data(), in_.data() + at, held_ - at);
    held_ -= at;
  }

  void Write() {
    writing_.swap(pending_);
    asio::async_write(socket_, asio::buffer(writing_), [self = shared_from_this()](std::error_code ec, std::size_t) {
      if (ec) return self->Close();
      self->writing_.clear();
      if (!self->pending_.empty()) self->Write();
    });
  }

  void Close() {
    std::error_code ignored;
    socket_.close(ignored);
  }

  asio::ip::tcp::socket socket_;
  const std::uint16_t id_;
  std::shared_ptr<Group> group_;
  std::vector<std::uint8_t> in_;
  std::size_t held_ = 0;
  std::vector<std::uint8_t> pending_;
  std::vector<std::uint8_t> writing_;
};

class Relay {
 public:
  Relay(asio::io_context& io, std::uint16_t port)
      : acceptor_(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)) {}
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

  void Accept() {
    acceptor_.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
      if (!ec) {
        if (!group_ || filled_ == kGroup) {
          group_ = std::make_shared<Group>();
          filled_ = 0;
        }
        nextId_ = nextId_ == 65535 ? 1 : static_cast<std::uint16_t>(nextId_ + 1);
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        auto connection = std::make_shared<Connection>(std::move(socket), nextId_, group_);
        (*group_)[filled_++] = connection;
        connection->Start();
      }
      Accept();
    });
  }

 private:
  asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<Group> group_;
  std::size_t filled_ = 0;
  std::uint16_t nextId_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--port" && i + 1 < argc) port = static_cast<std::uint16_t>(std::stoi(argv[++i]));
  }
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
  asio::io_context io(1);
  Relay relay(io, port);
  relay.Accept();
  std::printf("port %u\n", relay.Port());
  std::fflush(stdout);
  io.run();
  return 0;
}
