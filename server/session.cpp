#include "server/session.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "net/framing.hpp"
#include "net/message_writer.hpp"
#include "net/socket_tuning.hpp"
#include "server/log.hpp"
#include "server/session_host.hpp"

namespace server {
namespace {

// Frames handled in a row before the session lets other connections run.
constexpr int kFramesPerTurn = 64;

std::string PeerOf(const asio::ip::tcp::socket& socket) {
  std::error_code ec;
  const auto endpoint = socket.remote_endpoint(ec);
  if (ec) return "unknown peer";
  return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

}  // namespace

Session::Session(asio::ip::tcp::socket socket, std::uint16_t id, SessionHost& host)
    : socket_(std::move(socket)),
      id_(id),
      host_(host),
      peer_(PeerOf(socket_)),
      frameDeadline_(socket_.get_executor()),
      writeSignal_(socket_.get_executor()) {}

Session::~Session() = default;

void Session::Start() {
  if (socket_.is_open() && !net::SocketTuning::Apply(socket_.native_handle())) {
    host_.SessionLog().Warning("client " + std::to_string(id_) + ": could not set keep-alive options");
  }
  const std::uint8_t id[2] = {static_cast<std::uint8_t>(id_ >> 8), static_cast<std::uint8_t>(id_)};
  Enqueue(net::Framing::Control, net::Framing::ClientIdTag, id);
  asio::co_spawn(socket_.get_executor(), ReadLoop(), asio::detached);
  asio::co_spawn(socket_.get_executor(), WriteLoop(), asio::detached);
}

void Session::Send(std::uint16_t tag, std::span<const std::uint8_t> payload) {
  Enqueue(net::Framing::GameMessage, tag, payload);
}

void Session::Send(std::uint16_t tag, const net::MessageWriter& writer) { Send(tag, writer.Data()); }

void Session::Enqueue(std::uint8_t flags, std::uint16_t tag, std::span<const std::uint8_t> payload) {
  if (stopped_) return;
  std::vector<std::uint8_t> frame;
  net::Framing::Append(frame, flags, tag, payload);
  outboundBytes_ += frame.size();
  outbound_.push_back(std::move(frame));
  if (outboundBytes_ > host_.MaxOutboundBytes()) {
    Stop("more than " + std::to_string(host_.MaxOutboundBytes()) + " bytes queued for it: the client does not read");
    return;
  }
  writeSignal_.cancel_one();
}

void Session::Stop(const std::string& reason) {
  if (stopped_) return;
  stopped_ = true;
  std::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  frameDeadline_.Cancel();
  writeSignal_.cancel();
  // The outbound queue stays until the writer has finished: a write in flight still uses it.
  host_.OnStopped(*this, reason);
}

void Session::UpdateFrameDeadline() {
  const auto timeout = host_.FrameTimeout();
  frameDeadline_.Update(decoder_.HasPartialFrame(), timeout, [weak = weak_from_this(), timeout] {
    auto self = weak.lock();
    if (!self || self->stopped_ || !self->decoder_.HasPartialFrame()) return;
    self->Stop("a frame was not complete within " + std::to_string(timeout.count()) + " ms");
  });
}

asio::awaitable<void> Session::ReadLoop() {
  auto self = shared_from_this();
  const auto executor = socket_.get_executor();
  std::error_code ec;
  while (!stopped_) {
    net::FrameDecoder::Frame frame;
    int handled = 0;
    for (;;) {
      const auto status = decoder_.Next(frame);
      if (status == net::FrameDecoder::Status::NeedMore) break;
      if (status == net::FrameDecoder::Status::Error) {
        Stop("bad frame: " + decoder_.Error() + " [" + decoder_.HexDumpOfFailure() + "]");
        co_return;
      }
      if (frame.flags == net::Framing::Control) continue;  // clients send none; unknown ones are ignored
      // Our own slowness (a sign-in on the workers) must not count against the peer's frame time.
      frameDeadline_.Cancel();
      current_.Assign(frame.tag, frame.payload);
      co_await host_.OnMessage(*this, current_);
      if (stopped_) co_return;
      if (++handled == kFramesPerTurn) {
        handled = 0;
        auto yield = asio::post(executor, asio::use_awaitable);
        co_await std::move(yield);
        if (stopped_) co_return;
      }
    }
    UpdateFrameDeadline();
    auto space = decoder_.WritableSpace();
    const std::size_t n = co_await socket_.async_read_some(asio::buffer(space.data(), space.size()),
                                                           asio::redirect_error(asio::use_awaitable, ec));
    if (stopped_) co_return;
    if (ec) {
      Stop(ec == asio::error::eof ? "closed by the client" : "read failed: " + ec.message());
      co_return;
    }
    decoder_.Commit(n);
  }
}

asio::awaitable<void> Session::WriteLoop() {
  auto self = shared_from_this();
  std::vector<asio::const_buffer> buffers;
  while (!stopped_) {
    if (outbound_.empty()) {
      std::error_code ec;
      writeSignal_.expires_at(asio::steady_timer::time_point::max());
      co_await writeSignal_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    buffers.clear();
    const std::size_t batch = std::min<std::size_t>(outbound_.size(), 64);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < batch; ++i) {
      buffers.emplace_back(asio::buffer(outbound_[i]));
      bytes += outbound_[i].size();
    }
    std::error_code ec;
    co_await asio::async_write(socket_, buffers, asio::redirect_error(asio::use_awaitable, ec));
    if (stopped_) co_return;
    if (ec) {
      Stop("write failed: " + ec.message());
      co_return;
    }
    outbound_.erase(outbound_.begin(), outbound_.begin() + static_cast<std::ptrdiff_t>(batch));
    outboundBytes_ -= bytes;
  }
}

}  // namespace server
