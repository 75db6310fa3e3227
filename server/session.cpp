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
// A buffer larger than this (outbound bytes, the message being handled) is given back once done
// with, so that a burst does not stay resident for the life of the connection; race traffic
// (frames of a dozen bytes) stays well below it and reuses its buffers without the heap.
constexpr std::size_t kKeptBuffer = 1024;
// An outbound buffer starts with room for a score of race frames, so that the frames queued while
// a write is in flight do not grow it one by one.
constexpr std::size_t kFirstOutbound = 256;

std::string PeerOf(const asio::ip::tcp::socket& socket, bool withPort) {
  std::error_code ec;
  const auto endpoint = socket.remote_endpoint(ec);
  if (ec) return withPort ? "unknown peer" : "unknown";
  const std::string host = Session::HostOf(endpoint);
  return withPort ? host + ":" + std::to_string(endpoint.port()) : host;
}

}  // namespace

std::string Session::HostOf(const asio::ip::tcp::endpoint& endpoint) {
  auto address = endpoint.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  return address.to_string();
}

Session::Session(asio::ip::tcp::socket socket, std::uint16_t id, SessionHost& host)
    : socket_(std::move(socket)),
      id_(id),
      host_(host),
      peer_(PeerOf(socket_, true)),
      peerHost_(PeerOf(socket_, false)),
      frameDeadline_(socket_.get_executor()),
      writeSignal_(socket_.get_executor()) {}

Session::~Session() = default;

void Session::Start() {
  if (socket_.is_open() && !net::SocketTuning::Apply(socket_.native_handle())) {
    host_.SessionLog().Warning("client " + std::to_string(id_) + ": could not set keep-alive options");
  }
  // Reads take what is there once the socket is readable, without waiting.
  std::error_code ignored;
  if (socket_.is_open()) socket_.non_blocking(true, ignored);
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
  if (Stopped()) return;
  const std::size_t bound = host_.MaxOutboundBytes();
  if (QueuedBytes() + net::Framing::LengthSize + net::Framing::HeaderSize + payload.size() > bound) {
    StopSoon("more than " + std::to_string(bound) + " bytes queued for it: the client does not read");
    return;
  }
  if (pending_.capacity() == 0) pending_.reserve(kFirstOutbound);
  net::Framing::Append(pending_, flags, tag, payload);
  writeSignal_.cancel_one();
}

void Session::StopSoon(std::string reason) {
  if (Stopped()) return;
  stopping_ = true;
  asio::post(socket_.get_executor(), [self = shared_from_this(), reason = std::move(reason)] {
    self->stopping_ = false;
    self->Stop(reason);
  });
}

void Session::Stop(const std::string& reason) {
  if (stopped_) return;
  stopped_ = true;
  stopping_ = false;
  std::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  frameDeadline_.Cancel();
  writeSignal_.cancel();
  // The write buffer stays until the writer has finished: a write in flight still uses it.
  pending_ = {};
  host_.OnStopped(*this, reason);
}

void Session::UpdateFrameDeadline() {
  const auto timeout = host_.FrameTimeout();
  frameDeadline_.Update(decoder_.HasPartialFrame(), decoder_.FramesDecoded(), timeout,
                        [weak = weak_from_this(), timeout] {
                          auto self = weak.lock();
                          if (!self || self->Stopped() || !self->decoder_.HasPartialFrame()) return;
                          self->Stop("a frame was not complete within " + std::to_string(timeout.count()) + " ms");
                        });
}

asio::awaitable<void> Session::ReadLoop() {
  auto self = shared_from_this();
  const auto executor = socket_.get_executor();
  std::error_code ec;
  while (!Stopped()) {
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
      if (!host_.OnMessageNow(*this, current_)) co_await host_.OnMessage(*this, current_);
      if (current_.Capacity() > kKeptBuffer) current_ = {};
      if (Stopped()) co_return;
      if (++handled == kFramesPerTurn) {
        handled = 0;
        auto yield = asio::post(executor, asio::use_awaitable);
        co_await std::move(yield);
        if (Stopped()) co_return;
      }
    }
    UpdateFrameDeadline();
    // Nothing buffered: wait without a buffer, so an idle connection holds none. Once readable,
    // the bytes are taken at once (the socket does not block): a buffer is held only while its
    // bytes are handled, and the few kept for reads on this thread serve every connection. The
    // wait re-arms the socket's readiness, so bytes a read left behind end it at once.
    if (!decoder_.HasPartialFrame()) decoder_.Release();
    co_await socket_.async_wait(asio::socket_base::wait_read, asio::redirect_error(asio::use_awaitable, ec));
    if (Stopped()) co_return;
    if (ec) {
      Stop("read failed: " + ec.message());
      co_return;
    }
    auto space = decoder_.WritableSpace();
    const std::size_t n = socket_.read_some(asio::buffer(space.data(), space.size()), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again || ec == asio::error::interrupted) continue;
    if (ec) {
      Stop(ec == asio::error::eof ? "closed by the client" : "read failed: " + ec.message());
      co_return;
    }
    decoder_.Commit(n);
  }
}

asio::awaitable<void> Session::WriteLoop() {
  auto self = shared_from_this();
  while (!stopped_) {
    if (pending_.empty()) {
      std::error_code ec;
      writeSignal_.expires_at(asio::steady_timer::time_point::max());
      co_await writeSignal_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    writing_.swap(pending_);
    std::error_code ec;
    co_await asio::async_write(socket_, asio::buffer(writing_), asio::redirect_error(asio::use_awaitable, ec));
    if (stopped_) break;
    if (ec) {
      Stop("write failed: " + ec.message());
      break;
    }
    // Cleared and shrunk in one step: once QueuedBytes() is 0 the buffers are small again.
    writing_.clear();
    if (writing_.capacity() > kKeptBuffer) writing_ = {};
    if (pending_.empty() && pending_.capacity() > kKeptBuffer) pending_ = {};
  }
  writing_ = {};
}

}  // namespace server
