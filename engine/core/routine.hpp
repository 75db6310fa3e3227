#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/routine_frames.hpp"

namespace engine {

// What a suspended routine waits for.
enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame, Child };

// A timed routine: a coroutine started on a component with Component::StartCoroutine and stepped by
// the frame loop. It runs synchronously up to its first wait, then resumes when the wait is over.
//
//   engine::Routine Blink() {
//     for (;;) { Toggle(); co_await engine::Wait(0.5f); }
//   }
//
// Awaiting another routine runs it to its end first (co_await Countdown()).
class Routine {
 public:
  struct promise_type {
    WaitKind kind = WaitKind::None;
    double until = 0;                            // game or real time at which the wait ends
    uint64_t frame = 0;                          // frame number in which the wait began
    std::coroutine_handle<promise_type> child;   // routine awaited by this one
    std::coroutine_handle<promise_type> parent;  // routine awaiting this one
    std::exception_ptr error;
    bool done = false;

    // Frames come from RoutineFrames, which keeps freed ones for the next routine.
    static void* operator new(std::size_t bytes) { return RoutineFrames::Take(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept { RoutineFrames::Give(frame, bytes); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Awaiting a routine from inside another runs the awaited one as a child.
  bool await_ready() const noexcept { return !handle_; }
  void await_suspend(Handle parent) noexcept {
    Handle child = Release();
    parent.promise().kind = WaitKind::Child;
    parent.promise().child = child;
    child.promise().parent = parent;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

namespace detail {
double GameTimeNow();
double RealTimeNow();
uint64_t FrameNow();
}  // namespace detail

// Waits `seconds` of game time (stops while the time scale is 0).
struct Wait {
  float seconds;
  explicit Wait(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::GameTime;
    p.until = detail::GameTimeNow() + seconds;
    p.frame = detail::FrameNow();
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitRealtime {
  float seconds;
  explicit WaitRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.kind = WaitKind::RealTime;
    p.until = detail::RealTimeNow() + seconds;
    p.frame = detail::FrameNow();
  }
  void await_resume() const noexcept {}
};

// Resumes in the routine phase of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().kind = WaitKind::NextFrame;
    h.promise().frame = detail::FrameNow();
  }
  void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after LateUpdate.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().kind = WaitKind::EndOfFrame;
    h.promise().frame = detail::FrameNow();
  }
  void await_resume() const noexcept {}
};

// Identifies a started routine so that it can be stopped.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

}  // namespace engine
