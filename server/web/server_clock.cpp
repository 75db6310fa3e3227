/*
 * Answers the clock request by formatting the current time in UTC at each call; no state is kept.
 */
#include "server/web/server_clock.hpp"

#include <httplib.h>

#include <cstdio>
#include <ctime>

#include "server/web/http_service.hpp"

namespace server {

std::string ServerClock::DateText(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  // gmtime_r fills our own struct, where std::gmtime would share one among the pool's threads.
  gmtime_r(&t, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

void ServerClock::AddRoutes(HttpService& service) {
  // A limit of 0 refuses a request that declares a body.
  service.SetRoutePolicy("/sdate.php", {0, false});
  service.Routes().Get("/sdate.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(DateText(std::chrono::system_clock::now()), "text/plain; charset=utf-8");
  });
}

}  // namespace server
