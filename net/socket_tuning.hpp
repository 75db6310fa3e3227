#pragma once

namespace net {

// Socket options both ends use: Nagle off (messages are small and latency matters) and TCP
// keep-alive probing after 30 s idle, every 10 s, giving up after 3 unanswered probes, so a
// vanished peer is noticed in about a minute.
struct SocketTuning {
  static constexpr int KeepAliveIdleSeconds = 30;
  static constexpr int KeepAliveIntervalSeconds = 10;
  static constexpr int KeepAliveProbes = 3;

  // Applies the options to a connected TCP socket. Returns false if the system refused one.
  static bool Apply(int fd);
};

}  // namespace net
