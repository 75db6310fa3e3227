/*
 * Runs an HTTP server on a background thread. The constructor sets the limits, the health route
 * and request logging; callers then add routes, and Start() binds in the calling thread, so a
 * failed bind throws there, before the thread exists. Stop() ends the loop and joins.
 */
#include "server/http_service.hpp"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "server/log.hpp"

namespace server {

struct HttpService::Impl {
  httplib::Server server;
  std::thread thread;
};

HttpService::HttpService(Log& log) : impl_(std::make_unique<Impl>()) {
  auto& s = impl_->server;
  // The server takes ownership of the pool created here.
  s.new_task_queue = [] { return new httplib::ThreadPool(Threads); };
  s.set_payload_max_length(MaxPayloadBytes);
  s.set_read_timeout(TimeoutSeconds, 0);
  s.set_write_timeout(TimeoutSeconds, 0);
  // Seconds and microseconds: 0.1 s.
  s.set_idle_interval(0, 100000);
  s.set_keep_alive_max_count(20);
  s.set_keep_alive_timeout(TimeoutSeconds);
  s.Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"status\":\"ok\"}", "application/json");
  });
  // The log is held by reference and must outlive this service.
  s.set_logger([&log](const httplib::Request& req, const httplib::Response& res) {
    log.Debug("http " + req.method + " " + req.path + " -> " + std::to_string(res.status));
  });
}

// Destroying a std::thread that is still joinable would terminate the process.
HttpService::~HttpService() { Stop(); }

httplib::Server& HttpService::Routes() { return impl_->server; }

std::uint16_t HttpService::Start(const std::string& bindAddress, std::uint16_t port) {
  auto& s = impl_->server;
  int bound = -1;
  if (port == 0) {
    bound = s.bind_to_any_port(bindAddress);
  } else {
    bound = s.bind_to_port(bindAddress, port) ? port : -1;
  }
  if (bound <= 0) {
    throw std::runtime_error("Cannot listen for HTTP on " + bindAddress + " port " + std::to_string(port));
  }
  // With port 0 this is the port the system picked.
  port_ = static_cast<std::uint16_t>(bound);
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // stop() is lost if it comes before the loop runs, so wait for it.
  for (int i = 0; i < 500 && !s.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return port_;
}

void HttpService::Stop() {
  // Covers a service that was never started and a second Stop(), such as the destructor's.
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

}  // namespace server
