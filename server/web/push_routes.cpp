/*
 * Translates two HTTP routes into calls on PushService and its answers back into responses; the
 * handlers only pick out the fields and leave the judgement of them to that service. They hold
 * `push` by reference, so it must outlive the requests.
 */
#include "server/web/push_routes.hpp"

#include <httplib.h>

#include "server/push/push_service.hpp"
#include "server/web/http_service.hpp"

namespace server {
namespace {

constexpr std::size_t kMaxTokenForm = 4 * 1024;
constexpr std::string_view kBearer = "Bearer ";

// A form field, from a URL-encoded body or a multipart one (as the game's web requests send forms).
std::string FormField(const httplib::Request& req, const char* name) {
  // The URL-encoded form is tried first. A missing field gives the same empty text as an empty
  // one, so the service sees no difference.
  if (req.has_param(name)) return req.get_param_value(name);
  if (req.has_file(name)) return req.get_file_value(name).content;
  return {};
}

void Reply(httplib::Response& res, const PushService::Answer& answer) {
  res.status = answer.status;
  res.set_content(answer.body, "text/plain; charset=utf-8");
}

}  // namespace

void PushRoutes::Add(HttpService& http, PushService& push) {
  http.SetRoutePolicy("/push_token.php", {kMaxTokenForm, false});
  http.SetRoutePolicy("/gallopra.php", {1024, false});
  auto& routes = http.Routes();
  routes.Post("/push_token.php", [&push](const httplib::Request& req, httplib::Response& res) {
    Reply(res, push.IssueToken(FormField(req, "user"), FormField(req, "pass"), req.remote_addr));
  });
  routes.Get("/gallopra.php", [&push](const httplib::Request& req, httplib::Response& res) {
    PushService::RelayRequest r;
    const std::string authorization = req.get_header_value("Authorization");
    // Only this exact spelling of the scheme is taken. Otherwise the token is not set here and
    // Relay is called all the same, so the answer to such a request is Relay's.
    if (authorization.starts_with(kBearer)) r.token = authorization.substr(kBearer.size());
    auto param = [&req](const char* name) { return req.has_param(name) ? req.get_param_value(name) : std::string(); };
    r.tago = param("tago");
    r.msgo = param("msgo");
    r.wtag = param("wtag");
    r.maqsad = param("maqsad");
    r.mago = param("mago");
    Reply(res, push.Relay(std::move(r)));
  });
}

}  // namespace server
