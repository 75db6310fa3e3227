#include "net/client.hpp"

#include <algorithm>
#include <asio.hpp>
#include <asio/bind_allocator.hpp>
#include <asio/redirect_error.hpp>
#include <atomic>
#include <cassert>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "net/frame_deadline.hpp"
#include "net/frame_decoder.hpp"
#include "net/framing.hpp"
#include "net/handler_memory.hpp"
#include "net/socket_tuning.hpp"

namespace net {
namespace {

using asio::ip::tcp;

constexpr auto kUseAwaitable = asio::use_awaitable;

std::size_t PoolSize(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Room for the frames queued between two writes, taken once per connection: a race's requests
// fit many times over.
constexpr std::size_t kQueuedBytes = 16 * 1024;

}  // namespace

class Client::Impl {
 public:
  class Connection;

  Impl(Client& owner, const CacheSettings& cache, ClientOptions options)
      : owner_(owner),
        cache_(cache),
        options_(std::move(options)),
        writers_(ObjectPool<MessageWriter>::Create(PoolSize(cache.MaxWriters), [](MessageWriter& w) { w.Clear(); })),
        readers_(ObjectPool<MessageReader>::Create(PoolSize(cache.MaxReaders), [](MessageReader& r) { r.Reset({}); })),
        messages_(ObjectPool<Message>::Create(PoolSize(cache.MaxMessages), [](Message& m) { m.Clear(); })),
        work_(asio::make_work_guard(io_)),
        thread_([this] { io_.run(); }) {}

  ~Impl() {
    assert(std::this_thread::get_id() != thread_.get_id() && "destroy the net::Client outside its event handlers");
    Disconnect();
    work_.reset();
    io_.stop();
    thread_.join();
  }

  std::future<bool> BeginConnect(const std::string& address, std::uint16_t port, AddressFamily family);
  void Disconnect();
  bool Send(const Message& message);

  void Log(std::string_view line) const {
    if (options_.Log) {
      options_.Log(line);
    } else {
      std::cerr << "[net] " << line << '\n';
    }
  }

  void SetLastError(std::error_code ec) {
    std::lock_guard lock(mutex_);
    lastError_ = ec;
  }

  Client& owner_;
  const CacheSettings cache_;
  const ClientOptions options_;
  std::shared_ptr<ObjectPool<MessageWriter>> writers_;
  std::shared_ptr<ObjectPool<MessageReader>> readers_;
  std::shared_ptr<ObjectPool<Message>> messages_;

  // Before io_: the handlers still queued when io_ goes give their blocks back to it.
  HandlerMemory sendMemory_;
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::thread thread_;

  std::mutex connectMutex_;  // one Connect/Disconnect at a time
  mutable std::mutex mutex_;
  std::shared_ptr<Connection> current_;
  std::error_code lastError_;
  std::atomic<bool> connected_{false};
  std::atomic<std::uint16_t> id_{0};
};

// One TCP connection attempt and, once the server sent the id, the live connection. Everything
// here runs on the client's network thread.
class Client::Impl::Connection : public std::enable_shared_from_this<Connection> {
 public:
  explicit Connection(Impl& impl)
      : impl_(impl), socket_(impl.io_), connectTimer_(impl.io_), frameDeadline_(impl.io_), writeSignal_(impl.io_) {
    writing_.reserve(kQueuedBytes);
    queued_.reserve(kQueuedBytes);
  }

  asio::awaitable<void> Run(std::string address, std::uint16_t port, AddressFamily family);
  // From any thread: the message is framed into the bytes the writer takes next, and the writer is
  // woken unless a wake-up is on its way already. One wake-up at a time, from the handler memory,
  // so a steady stream of sends allocates nothing on either thread. Throws std::length_error (and
  // queues nothing) for a payload larger than a frame can carry.
  void Enqueue(const Message& message) {
    {
      std::lock_guard lock(queueMutex_);
      const std::size_t need = queued_.size() + Framing::LengthSize + Framing::HeaderSize + message.Payload().size();
      // Grown by doubling: the framing reserves only what one frame needs.
      if (need > queued_.capacity() && message.Payload().size() <= Framing::MaxPayload)
        queued_.reserve(std::max(need, 2 * queued_.capacity()));
      Framing::Append(queued_, Framing::GameMessage, message.Tag(), message.Payload());
    }
    if (wakePending_.exchange(true)) return;
    asio::post(impl_.io_, asio::bind_allocator(HandlerAllocator<void>(impl_.sendMemory_), [self = shared_from_this()] {
                 self->wakePending_ = false;
                 if (!self->closed_) self->writeSignal_.cancel_one();
               }));
  }
  // The one way a connection ends. Raises Disconnected once if the connection had been set up.
  void Close(std::error_code ec, std::string reason, bool local);

  std::future<bool> ConnectResult() { return connectPromise_.get_future(); }

 private:
  asio::awaitable<void> WriteLoop();
  // Handles complete frames; false once the connection was closed.
  bool HandleFrames();
  void UpdateFrameDeadline();
  void FinishConnect(std::error_code ec) {
    if (connectReported_) return;
    connectReported_ = true;
    impl_.SetLastError(ec);
    if (ec) {
      std::lock_guard lock(impl_.mutex_);
      if (impl_.current_.get() == this) impl_.current_.reset();
    }
    connectPromise_.set_value(!ec);
  }

  Impl& impl_;
  tcp::socket socket_;
  asio::steady_timer connectTimer_;
  FrameDeadline frameDeadline_;
  asio::steady_timer writeSignal_;
  FrameDecoder decoder_;
  // The writer writes `writing_`, then swaps it for the frames queued meanwhile: the two buffers
  // trade their storage, so a steady trickle of sends allocates nothing here.
  std::vector<std::uint8_t> writing_;
  std::mutex queueMutex_;
  std::vector<std::uint8_t> queued_;  // guarded by queueMutex_
  std::atomic<bool> wakePending_{false};
  std::promise<bool> connectPromise_;
  bool connectReported_ = false;
  bool handshakeDone_ = false;
  bool timedOut_ = false;
  bool closed_ = false;
};

asio::awaitable<void> Client::Impl::Connection::Run(std::string address, std::uint16_t port, AddressFamily family) {
  auto self = shared_from_this();
  std::error_code ec;

  connectTimer_.expires_after(impl_.options_.ConnectTimeout);
  connectTimer_.async_wait([weak = weak_from_this()](std::error_code timerEc) {
    auto c = weak.lock();
    if (!c || timerEc || c->handshakeDone_ || c->closed_) return;
    c->timedOut_ = true;
    std::error_code ignored;
    c->socket_.close(ignored);
  });

  tcp::resolver resolver(impl_.io_);
  const tcp protocol = family == AddressFamily::IPv6 ? tcp::v6() : tcp::v4();
  // No temporaries with destructors inside co_await expressions: GCC 12 destroys them twice.
  const std::string service = std::to_string(port);
  auto endpoints = co_await resolver.async_resolve(protocol, address, service, tcp::resolver::numeric_service,
                                                   asio::redirect_error(kUseAwaitable, ec));
  if (!ec && !timedOut_) co_await asio::async_connect(socket_, endpoints, asio::redirect_error(kUseAwaitable, ec));
  if (timedOut_) ec = std::make_error_code(std::errc::timed_out);
  if (ec) {
    closed_ = true;
    connectTimer_.cancel();
    FinishConnect(ec);
    co_return;
  }
  if (!SocketTuning::Apply(socket_.native_handle())) impl_.Log("could not set keep-alive options on the socket");

  for (;;) {
    if (!HandleFrames()) co_return;
    UpdateFrameDeadline();
    auto space = decoder_.WritableSpace();
    const std::size_t n = co_await socket_.async_read_some(asio::buffer(space.data(), space.size()),
                                                           asio::redirect_error(kUseAwaitable, ec));
    if (ec) {
      if (!handshakeDone_) {
        closed_ = true;
        connectTimer_.cancel();
        FinishConnect(timedOut_ ? std::make_error_code(std::errc::timed_out) : ec);
      } else {
        Close(ec, {}, false);
      }
      co_return;
    }
    decoder_.Commit(n);
  }
}

bool Client::Impl::Connection::HandleFrames() {
  FrameDecoder::Frame frame;
  for (;;) {
    if (closed_) return false;
    const auto status = decoder_.Next(frame);
    if (status == FrameDecoder::Status::NeedMore) return true;
    if (status == FrameDecoder::Status::Error) {
      Close(std::make_error_code(std::errc::protocol_error),
            "server sent a bad frame: " + decoder_.Error() + " [" + decoder_.HexDumpOfFailure() + "]", false);
      return false;
    }
    if (frame.flags == Framing::Control) {
      if (frame.tag == Framing::ClientIdTag && !handshakeDone_) {
        if (frame.payload.size() != 2) {
          Close(std::make_error_code(std::errc::protocol_error), "server sent a malformed id frame", false);
          return false;
        }
        impl_.id_ = static_cast<std::uint16_t>((frame.payload[0] << 8) | frame.payload[1]);
        handshakeDone_ = true;
        connectTimer_.cancel();
        impl_.connected_ = true;
        asio::co_spawn(impl_.io_, WriteLoop(), asio::detached);
        FinishConnect({});
      }
      continue;  // other control frames carry nothing for us
    }
    if (!handshakeDone_) {
      Close(std::make_error_code(std::errc::protocol_error), "server sent a message before the connection id", false);
      return false;
    }
    auto message = impl_.messages_->Take();
    message->Assign(frame.tag, frame.payload);
    MessageReceivedEventArgs args{std::move(message).Share(), SendMode::Reliable};
    try {
      impl_.owner_.MessageReceived.Raise(args);
    } catch (const std::exception& e) {
      impl_.Log(std::string("a MessageReceived handler failed: ") + e.what());
    }
  }
}

void Client::Impl::Connection::UpdateFrameDeadline() {
  frameDeadline_.Update(
      decoder_.HasPartialFrame(), decoder_.FramesDecoded(), impl_.options_.FrameTimeout, [weak = weak_from_this()] {
        auto c = weak.lock();
        if (!c || !c->decoder_.HasPartialFrame()) return;
        c->Close(std::make_error_code(std::errc::timed_out), "server left a frame incomplete for too long", false);
      });
}

asio::awaitable<void> Client::Impl::Connection::WriteLoop() {
  auto self = shared_from_this();
  while (!closed_) {
    writing_.clear();
    {
      std::lock_guard lock(queueMutex_);
      writing_.swap(queued_);
    }
    std::error_code ec;
    if (writing_.empty()) {
      writeSignal_.expires_at(asio::steady_timer::time_point::max());
      co_await writeSignal_.async_wait(asio::redirect_error(kUseAwaitable, ec));
      continue;
    }
    co_await asio::async_write(socket_, asio::buffer(writing_), asio::redirect_error(kUseAwaitable, ec));
    if (ec) {
      Close(ec, {}, false);
      co_return;
    }
  }
}

void Client::Impl::Connection::Close(std::error_code ec, std::string reason, bool local) {
  if (closed_) return;
  closed_ = true;
  std::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  connectTimer_.cancel();
  frameDeadline_.Cancel();
  writeSignal_.cancel();
  // The bytes being written stay until the writer has finished: a write in flight still uses them.
  if (!handshakeDone_) {
    FinishConnect(ec ? ec : std::make_error_code(std::errc::connection_aborted));
    return;
  }
  impl_.connected_ = false;
  if (!local) {
    impl_.SetLastError(ec);
    if (!reason.empty()) impl_.Log(reason);
  }
  DisconnectedEventArgs args{local, local ? std::error_code{} : ec, std::move(reason)};
  try {
    impl_.owner_.Disconnected.Raise(args);
  } catch (const std::exception& e) {
    impl_.Log(std::string("a Disconnected handler failed: ") + e.what());
  }
}

std::future<bool> Client::Impl::BeginConnect(const std::string& address, std::uint16_t port, AddressFamily family) {
  std::lock_guard connectLock(connectMutex_);
  Disconnect();
  auto connection = std::make_shared<Connection>(*this);
  auto result = connection->ConnectResult();
  {
    std::lock_guard lock(mutex_);
    current_ = connection;
  }
  // The attempt reports its outcome itself: the last error, and a failed attempt is no longer
  // current. A server that closes right after the id has raised Disconnected already; the
  // attempt did connect all the same.
  asio::co_spawn(io_, connection->Run(address, port, family), asio::detached);
  return result;
}

void Client::Impl::Disconnect() {
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(mutex_);
    connection.swap(current_);
  }
  if (!connection) return;
  if (std::this_thread::get_id() == thread_.get_id()) {
    connection->Close({}, {}, true);
    return;
  }
  std::promise<void> done;
  asio::post(io_, [connection, &done] {
    connection->Close({}, {}, true);
    done.set_value();
  });
  done.get_future().wait();
}

bool Client::Impl::Send(const Message& message) {
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(mutex_);
    connection = current_;
  }
  if (!connection || !connected_) return false;
  connection->Enqueue(message);
  return true;
}

Client::Client(const CacheSettings& cache, ClientOptions options)
    : impl_(std::make_unique<Impl>(*this, cache, std::move(options))) {}

// The events are members of Client: the connection must be gone before they are destroyed.
Client::~Client() { impl_.reset(); }

bool Client::Connect(const std::string& address, std::uint16_t port, AddressFamily family) {
  assert(std::this_thread::get_id() != impl_->thread_.get_id() && "call Connect outside the client's event handlers");
  return impl_->BeginConnect(address, port, family).get();
}
std::future<bool> Client::BeginConnect(const std::string& address, std::uint16_t port, AddressFamily family) {
  return impl_->BeginConnect(address, port, family);
}
void Client::Disconnect() { impl_->Disconnect(); }
bool Client::Connected() const { return impl_->connected_; }
std::uint16_t Client::ID() const { return impl_->id_; }
std::error_code Client::LastError() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->lastError_;
}
bool Client::SendMessage(const Message& message, SendMode) { return impl_->Send(message); }
const CacheSettings& Client::Cache() const { return impl_->cache_; }

Pooled<MessageWriter> Client::CreateWriter() { return impl_->writers_->Take(); }

Pooled<Message> Client::CreateMessage(std::uint16_t tag, const MessageWriter& writer) {
  auto message = impl_->messages_->Take();
  message->Assign(tag, writer.Data());
  return message;
}

Pooled<Message> Client::CreateMessage(std::uint16_t tag) {
  auto message = impl_->messages_->Take();
  message->Assign(tag, {});
  return message;
}

Pooled<MessageReader> Client::GetReader(const Message& message) {
  auto reader = impl_->readers_->Take();
  reader->Reset(message.Payload());
  return reader;
}

}  // namespace net
