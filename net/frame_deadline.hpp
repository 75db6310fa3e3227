#pragma once
// Both ends of a connection: the time limit on a frame that has started to arrive.
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <system_error>
#include <utility>

namespace net {

// Armed while the frame decoder holds part of a frame, disarmed once it holds none, and started
// afresh whenever a frame was completed since the last look: a peer streaming frames that straddle
// its writes has each frame timed on its own. When the time runs out with the same partial frame
// still waiting, `expired` runs on the timer's executor; the caller closes the connection there.
// Never runs after the deadline object is gone. `expired` is only stored when the deadline is
// armed, so a read that completes whole frames costs no allocation here.
class FrameDeadline {
 public:
  template <class Executor>
  explicit FrameDeadline(Executor&& executor) : timer_(std::forward<Executor>(executor)) {}

  // After every read: `partial` says whether part of a frame is waiting for the rest, and
  // `framesDone` is the decoder's count of completed frames.
  template <class Expired>
  void Update(bool partial, std::uint64_t framesDone, std::chrono::milliseconds timeout, Expired&& expired) {
    const bool progressed = framesDone != framesSeen_;
    framesSeen_ = framesDone;
    if (!partial) {
      Cancel();
      return;
    }
    if (state_->armed && !progressed) return;
    state_->armed = true;
    const auto generation = ++state_->generation;
    timer_.expires_after(timeout);
    timer_.async_wait([weak = std::weak_ptr<State>(state_), generation,
                       expired = std::forward<Expired>(expired)](std::error_code ec) {
      auto state = weak.lock();
      if (!state || ec || generation != state->generation) return;
      expired();
    });
  }

  void Cancel() {
    if (!state_->armed) return;
    state_->armed = false;
    ++state_->generation;
    timer_.cancel();
  }

 private:
  struct State {
    bool armed = false;
    std::uint64_t generation = 0;
  };
  asio::steady_timer timer_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::uint64_t framesSeen_ = 0;
};

}  // namespace net
