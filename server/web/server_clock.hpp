#pragma once
#include <chrono>
#include <string>

namespace server {

class HttpService;

// The game's clock script: GET /sdate.php answers the server's current date and time in UTC as
// "YYYY-MM-DD HH:MM:SS" (the daily reward reads the year, month and day at fixed places). It keeps
// real time also when the race clocks run faster for tests, so a day stays a day.
struct ServerClock {
  static void AddRoutes(HttpService& service);
  static std::string DateText(std::chrono::system_clock::time_point now);
};

}  // namespace server
