#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.hpp"
#include "engine/input/key_code.hpp"
#include "engine/input/touch.hpp"
#include "engine/math/vector2.hpp"

namespace engine {

// The input state of one world. Whatever produces input — the SDL window, a test, a bot — feeds
// events with the Feed* calls (or the Click/Tap/PressKey helpers, which feed the same events); they
// are queued and become the state that Input:: reports at the start of the next frame, in the
// order they were fed. A press and a release fed between two frames both count: the button reads
// as down and up in that frame.
//
// Coordinates are screen pixels, origin at the top-left corner of the window, y growing downwards.
// The headless screen is 1280×720 (SetScreenSize changes it; the window reports its drawable size).
class InputSystem : public System {
 public:
  static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle

  InputSystem();

  // --- feeding (any code on the world's thread) ---
  void FeedPointerMove(Vector2 screenPosition);
  void FeedPointerButton(int button, bool down);
  // Touches: phase Began, Moved, Ended or Canceled; the first touch also drives the pointer
  // (position and button 0), as on a phone.
  void FeedTouch(int fingerId, TouchPhase phase, Vector2 screenPosition);
  void FeedKey(KeyCode key, bool down);
  // Typed text (UTF-8), for the focused input field.
  void FeedText(std::string_view utf8);
  void SetScreenSize(int width, int height);

  // Scripted input for tests and bots: press and release in one frame.
  void Click(Vector2 screenPosition, int button = 0);
  void Tap(Vector2 screenPosition, int fingerId = 0);
  void PressKey(KeyCode key);
  void TypeText(std::string_view utf8) { FeedText(utf8); }

  // --- state for this frame (Input:: forwards here) ---
  Vector2 mousePosition() const { return pointer_; }
  Vector2 mouseDelta() const { return pointerDelta_; }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const;
  bool anyKeyDown() const;
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  // "Mouse X" / "Mouse Y": pointer (or first touch) movement this frame × 0.1; "Horizontal" /
  // "Vertical": arrow keys and A/D, W/S as −1, 0 or 1. Any other name is logged once and reads 0.
  float GetAxis(std::string_view axisName) const;
  const std::string& inputString() const { return text_; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  bool mousePresent() const { return mousePresent_; }

  // Makes the fed events this frame's state; runs once per frame (the first caller wins).
  void BeginFrame();
  void EarlyUpdate() override { BeginFrame(); }

  // A keyboard/pointer event as queued.
  struct Event {
    enum class Kind : uint8_t { PointerMove, PointerButton, Touch, Key, Text } kind = Kind::PointerMove;
    int code = 0;  // button, finger id or key
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    std::string text;
  };
  // Pointer events of this frame in order (the UI replays them, so a press and release fed in the
  // same frame still make a click at the right place).
  const std::vector<Event>& frameEvents() const { return frame_; }

 private:
  std::vector<Event> queued_, frame_;
  uint64_t frameApplied_ = UINT64_MAX;
  Vector2 pointer_, pointerDelta_, lastPointer_;
  bool mousePresent_ = false;
  std::array<bool, kMouseButtons> mouseHeld_{}, mouseDown_{}, mouseUp_{};
  std::array<bool, static_cast<size_t>(KeyCode::Count)> keyHeld_{}, keyDown_{}, keyUp_{};
  std::vector<Touch> touches_;
  std::string text_;
  int screenWidth_ = 1280, screenHeight_ = 720;
  mutable std::vector<std::string> warnedAxes_;
};

}  // namespace engine
