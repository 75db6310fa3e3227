#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "net/push_note.hpp"

namespace server {

class Session;

// Where pushed notifications go: to every listening device of the addressed account, or, while
// none listens, into a short queue of the account's that the next device to listen receives.
// A queued notification is dropped once it has waited `keep`; an account keeps at most
// PerAccount of them and all accounts together at most Total (the oldest go first). An account
// has at most DevicesPerAccount devices listening; one more stops the one that listened first.
// Network thread only.
class PushHub {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t PerAccount = 32;
  static constexpr std::size_t Total = 10000;
  static constexpr std::size_t DevicesPerAccount = 4;

  explicit PushHub(Clock::duration keep) : keep_(keep) {}

  // A device of `account` listens from now on; what waits for the account is sent to it. A device
  // that listens already stays as it is.
  void AddDevice(std::int64_t account, const std::shared_ptr<Session>& device, Clock::time_point now);
  void RemoveDevice(std::int64_t account, const Session& device);
  // Sends `note` to the account's listening devices and returns how many; with none, keeps it.
  std::size_t Push(std::int64_t account, const net::PushNote& note, Clock::time_point now);

  std::size_t Waiting(std::int64_t account) const;
  // Whether a device of the account listens here.
  bool Listening(std::int64_t account) const;
  std::size_t WaitingTotal() const { return total_; }

 private:
  struct Kept {
    net::PushNote note;
    Clock::time_point expires;
  };
  static void Send(Session& device, const net::PushNote& note);
  void DropExpired(std::int64_t account, Clock::time_point now);
  void DropOldestOverall();

  const Clock::duration keep_;
  std::unordered_map<std::int64_t, std::vector<std::weak_ptr<Session>>> devices_;
  std::unordered_map<std::int64_t, std::deque<Kept>> waiting_;
  std::size_t total_ = 0;
};

}  // namespace server
