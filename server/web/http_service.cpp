/*
 * Runs cpp-httplib behind a gate that a request passes before its route is tried. Services
 * register handlers on Routes() and a policy per path prefix; then Bind takes the port and Serve
 * starts the listening thread, or Start does both. The pre-routing handler reports the head's
 * arrival, finds the policy by path and refuses with 403, 413 or 411 before a body is read. Pool
 * threads read the policies without a lock, so they must be complete before serving begins.
 */
#include "server/web/http_service.hpp"

#include <httplib.h>

#include <map>
#include <stdexcept>
#include <thread>

#include "server/connection_caps.hpp"
#include "server/log.hpp"
#include "server/peer_text.hpp"
#include "server/web/bounded_http_server.hpp"

namespace server {
namespace {

// The message goes into the JSON as it stands, so it must hold no quote, backslash or control
// character.
void Refuse(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content("{\"error\":{\"message\":\"" + message + "\"}}", "application/json");
}

}  // namespace

struct HttpService::Impl {
  explicit Impl(Log& log)
      : server({MaxConnections, MaxConnectionsPerAddress, HeadTimeout, RequestTimeout,
                std::chrono::seconds(TimeoutSeconds)},
               log) {}
  BoundedHttpServer server;
  std::map<std::string, RoutePolicy> policies;
  std::thread thread;

  // "/social/graph/me/photos" matches both the prefix "/social/" (8 characters) and itself as a
  // prefix (23), and gets the policy of the latter. The result refers to a map entry or to the
  // static fallback, so it stays valid after the call.
  const RoutePolicy& PolicyOf(const std::string& path) const {
    static const RoutePolicy fallback;
    const RoutePolicy* best = &fallback;
    std::size_t bestLength = 0;
    for (const auto& [prefix, policy] : policies) {
      if (path.starts_with(prefix) && prefix.size() >= bestLength) {
        best = &policy;
        bestLength = prefix.size();
      }
    }
    return *best;
  }
};

HttpService::HttpService(Log& log) : impl_(std::make_unique<Impl>(log)) {
  auto& s = impl_->server;
  s.new_task_queue = [] { return new httplib::ThreadPool(Threads); };
  s.set_payload_max_length(MaxPayloadBytes);
  s.set_read_timeout(TimeoutSeconds, 0);
  s.set_write_timeout(TimeoutSeconds, 0);
  s.set_idle_interval(0, 100000);
  s.Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"status\":\"ok\"}", "application/json");
  });
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Comes first, so that a request refused below has also left the head deadline behind.
    BoundedHttpServer::HeadArrived();
    const RoutePolicy& policy = impl_->PolicyOf(req.path);
    if (policy.loopbackOnly && !IsLoopback(req.remote_addr)) {
      Refuse(res, 403, "this service answers callers on this machine only");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Content-Length")) {
      const std::string length = req.get_header_value("Content-Length");
      std::size_t bytes = 0;
      try {
        bytes = std::stoull(length);
      } catch (const std::exception&) {
        // Text that is no number, or a number too large for the type, counts as the largest size
        // and so fails the limit below.
        bytes = SIZE_MAX;
      }
      if (bytes > policy.maxBodyBytes) {
        Refuse(res, 413, "the body may hold at most " + std::to_string(policy.maxBodyBytes) + " bytes here");
        return httplib::Server::HandlerResponse::Handled;
      }
    } else if (req.has_header("Transfer-Encoding") && policy.maxBodyBytes < MaxPayloadBytes) {
      // A chunked body does not tell its size beforehand, so it is turned away unless the route
      // allows the full MaxPayloadBytes, which the library enforces while reading.
      Refuse(res, 411, "a body here needs a Content-Length");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_logger([&log](const httplib::Request& req, const httplib::Response& res) {
    log.Debug("http " + req.method + " " + PeerText(req.path, 120) + " -> " + std::to_string(res.status));
  });
}

HttpService::~HttpService() { Stop(); }

httplib::Server& HttpService::Routes() { return impl_->server; }

void HttpService::SetRoutePolicy(const std::string& prefix, RoutePolicy policy) { impl_->policies[prefix] = policy; }

std::vector<std::string> HttpService::RoutePrefixes() const {
  std::vector<std::string> prefixes;
  for (const auto& [prefix, policy] : impl_->policies) prefixes.push_back(prefix);
  return prefixes;
}

int HttpService::OpenConnections() const { return impl_->server.OpenConnections(); }

bool HttpService::IsLoopback(const std::string& address) { return ConnectionCaps::IsLoopback(address); }

std::uint16_t HttpService::Start(const std::string& bindAddress, std::uint16_t port) {
  Bind(bindAddress, port);
  Serve();
  return port_;
}

std::uint16_t HttpService::Bind(const std::string& bindAddress, std::uint16_t port) {
  auto& s = impl_->server;
  // bind_to_any_port returns the port it got, bind_to_port only whether it succeeded; both are
  // brought to one form, a port or -1.
  int bound = -1;
  if (port == 0) {
    bound = s.bind_to_any_port(bindAddress);
  } else {
    bound = s.bind_to_port(bindAddress, port) ? port : -1;
  }
  if (bound <= 0) {
    throw std::runtime_error("Cannot listen for HTTP on " + bindAddress + " port " + std::to_string(port));
  }
  port_ = static_cast<std::uint16_t>(bound);
  return port_;
}

void HttpService::Serve() {
  auto& s = impl_->server;
  if (impl_->thread.joinable() || port_ == 0) throw std::logic_error("HttpService::Serve needs one Bind first");
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // stop() is lost if it comes before the loop runs, so wait for it.
  for (int i = 0; i < 500 && !s.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void HttpService::Stop() {
  // After join() the thread is no longer joinable, so the destructor's call after an explicit Stop
  // does nothing.
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

}  // namespace server
