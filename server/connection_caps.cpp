/*
 * Counts open connections under one mutex, in total and per address. Each successful Admit() needs
 * one Release() with the same address.
 */
#include "server/connection_caps.hpp"

namespace server {

bool ConnectionCaps::IsLoopback(const std::string& address) {
  return address == "::1" || address.starts_with("127.") || address.starts_with("::ffff:127.");
}

bool ConnectionCaps::Admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (open_ >= total_) return false;
  if (!IsLoopback(address)) {
    int& mine = perAddressOpen_[address];
    if (mine >= perAddress_) return false;
    ++mine;
  }
  ++open_;
  return true;
}

void ConnectionCaps::Release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --open_;
  // Loopback has no entry to find; other entries go at zero, so past addresses do not pile up.
  if (auto it = perAddressOpen_.find(address); it != perAddressOpen_.end() && --it->second <= 0) {
    perAddressOpen_.erase(it);
  }
}

int ConnectionCaps::Open() {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace server
