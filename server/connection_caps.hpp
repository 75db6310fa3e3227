#pragma once
#include <map>
#include <mutex>
#include <string>

namespace server {

// How many connections a service takes at once: at most `total`, and at most `perAddress` from
// one address other than this machine's loopback (every local client shares that address, and
// a local peer is bounded by the total). Any thread.
class ConnectionCaps {
 public:
  ConnectionCaps(int total, int perAddress) : total_(total), perAddress_(perAddress) {}

  // Takes a slot for a connection from `address`; false when the caps are reached.
  bool Admit(const std::string& address);
  void Release(const std::string& address);
  int Open();

  // Whether `address` (as inet_ntop writes it) is this machine's loopback.
  static bool IsLoopback(const std::string& address);

 private:
  const int total_;
  const int perAddress_;
  std::mutex mutex_;
  int open_ = 0;
  std::map<std::string, int> perAddressOpen_;
};

}  // namespace server
