#pragma once
#include <optional>

namespace server {

// When one rider's speed gauge can be hit again, on the race clock (seconds). A hit locks the
// gauge until its speed change wears off; a knocked hurdle locks it until the penalty ends, which
// frees it even before a hit's change wore off. An honest client's next hit therefore reaches the
// server at least that long after the message that locked its gauge, since the lock only starts
// when the server's relayed copy has come back.
class GaugeCycle {
 public:
  // Allowance for the race clocks of client and server not ticking exactly alike.
  static constexpr double Slack = 0.5;

  // A gauge hit at `now`: true when the gauge may be free by then (the hit is then taken).
  bool Hit(double now);
  // A knocked hurdle at `now` locks the gauge until its penalty ends.
  void HurdleHit(double now);

 private:
  std::optional<double> freeAt_;
};

}  // namespace server
