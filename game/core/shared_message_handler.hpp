#pragma once

#include "engine/core/event.hpp"

namespace net {
struct MessageReceivedEventArgs;
}

namespace game {

// One subscription to the connection's received messages, shared by every component of a protocol
// client class: the first component to wake subscribes the class's handler, the last to go
// unsubscribes it.
class SharedMessageHandler {
 public:
  using Handler = void (*)(const net::MessageReceivedEventArgs&);

  // Counts a component in (it must Leave once); subscribes `handler` unless it already is. Without
  // a connection object the handler stays unsubscribed (logged with `owner`).
  void Join(const char* owner, Handler handler);
  void Leave();

 private:
  engine::Subscription subscription_;
  int components_ = 0;
};

}  // namespace game
