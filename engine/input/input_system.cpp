/*
 * Turns fed input events into one snapshot per frame. The Feed calls only append to a queue;
 * BeginFrame takes that queue over, clears the previous frame's down and up flags and replays the
 * events in order into the key, button, touch, pointer and text state. The getters read that
 * state, so a fed event stays invisible until the next BeginFrame applies it. The first finger
 * also moves the pointer and works button 0, which lets mouse code respond to touch.
 */
#include "engine/input/input_system.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {
size_t K(KeyCode k) { return static_cast<size_t>(k); }
// A key's value is used directly as an array index, so Count and anything above it must be
// refused.
bool ValidKey(KeyCode k) { return k != KeyCode::None && k < KeyCode::Count; }
}  // namespace

InputSystem::InputSystem() {
  // Both event lists get room because BeginFrame swaps them.
  queued_.reserve(32);
  frame_.reserve(32);
  touches_.reserve(4);
}

void InputSystem::FeedPointerMove(Vector2 p) {
  Event e;
  e.kind = Event::Kind::PointerMove;
  e.position = p;
  queued_.push_back(std::move(e));
}

void InputSystem::FeedPointerButton(int button, bool down) {
  // Dropped here because BeginFrame indexes the button arrays with this code without checking it
  // again.
  if (button < 0 || button >= kMouseButtons) return;
  Event e;
  e.kind = Event::Kind::PointerButton;
  e.code = button;
  e.down = down;
  queued_.push_back(std::move(e));
}

void InputSystem::FeedTouch(int fingerId, TouchPhase phase, Vector2 p) {
  Event e;
  e.kind = Event::Kind::Touch;
  e.code = fingerId;
  e.phase = phase;
  e.position = p;
  queued_.push_back(std::move(e));
}

void InputSystem::FeedKey(KeyCode key, bool down) {
  if (!ValidKey(key)) return;
  Event e;
  e.kind = Event::Kind::Key;
  e.code = static_cast<int>(key);
  e.down = down;
  queued_.push_back(std::move(e));
}

void InputSystem::FeedText(std::string_view utf8) {
  if (utf8.empty()) return;
  Event e;
  e.kind = Event::Kind::Text;
  e.text = std::string(utf8);
  queued_.push_back(std::move(e));
}

void InputSystem::SetScreenSize(int width, int height) {
  // At least 1, so code that divides by the screen size doesn't meet a zero.
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

void InputSystem::Click(Vector2 p, int button) {
  // The move goes first so that the pointer is already at p when the button events are replayed.
  FeedPointerMove(p);
  FeedPointerButton(button, true);
  FeedPointerButton(button, false);
}

void InputSystem::Tap(Vector2 p, int fingerId) {
  // Both events land in the same frame, so the touch reads Ended there and is removed at the next
  // one.
  FeedTouch(fingerId, TouchPhase::Began, p);
  FeedTouch(fingerId, TouchPhase::Ended, p);
}

void InputSystem::PressKey(KeyCode key) {
  FeedKey(key, true);
  FeedKey(key, false);
}

bool InputSystem::GetMouseButton(int b) const { return b >= 0 && b < kMouseButtons && mouseHeld_[b]; }
bool InputSystem::GetMouseButtonDown(int b) const { return b >= 0 && b < kMouseButtons && mouseDown_[b]; }
bool InputSystem::GetMouseButtonUp(int b) const { return b >= 0 && b < kMouseButtons && mouseUp_[b]; }
bool InputSystem::GetKey(KeyCode k) const { return ValidKey(k) && keyHeld_[K(k)]; }
bool InputSystem::GetKeyDown(KeyCode k) const { return ValidKey(k) && keyDown_[K(k)]; }
bool InputSystem::GetKeyUp(KeyCode k) const { return ValidKey(k) && keyUp_[K(k)]; }

bool InputSystem::anyKey() const {
  return std::any_of(keyHeld_.begin(), keyHeld_.end(), [](bool b) { return b; }) ||
         std::any_of(mouseHeld_.begin(), mouseHeld_.end(), [](bool b) { return b; });
}

bool InputSystem::anyKeyDown() const {
  return std::any_of(keyDown_.begin(), keyDown_.end(), [](bool b) { return b; }) ||
         std::any_of(mouseDown_.begin(), mouseDown_.end(), [](bool b) { return b; });
}

const Touch& InputSystem::GetTouch(int index) const {
  // The result is a reference, so the fallback has to outlive the call; one per thread avoids
  // sharing it between threads.
  static thread_local Touch none;
  if (index < 0 || index >= touchCount()) {
    if (auto* w = World::TryCurrent())
      w->log().Error("Input::GetTouch: index " + std::to_string(index) +
                     " is out of range; check Input::touchCount() first");
    return none;
  }
  return touches_[index];
}

float InputSystem::GetAxis(std::string_view name) const {
  auto key = [&](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b); };
  // Moving 30 pixels to the right in a frame reads as 3.
  if (name == "Mouse X") return pointerDelta_.x * 0.1f;
  if (name == "Mouse Y") return -pointerDelta_.y * 0.1f;  // up is positive, as on a stick
  // Opposite keys held together cancel to 0, while D and the right arrow together still read 1.
  if (name == "Horizontal")
    return (key(KeyCode::RightArrow, KeyCode::D) ? 1.f : 0.f) - (key(KeyCode::LeftArrow, KeyCode::A) ? 1.f : 0.f);
  if (name == "Vertical")
    return (key(KeyCode::UpArrow, KeyCode::W) ? 1.f : 0.f) - (key(KeyCode::DownArrow, KeyCode::S) ? 1.f : 0.f);
  // The list remembers reported names, so a query repeated every frame doesn't flood the log.
  if (std::find(warnedAxes_.begin(), warnedAxes_.end(), name) == warnedAxes_.end()) {
    warnedAxes_.emplace_back(name);
    if (auto* w = World::TryCurrent())
      w->log().Error("Input axis \"" + std::string(name) +
                     "\" is not set up; known axes: Mouse X, Mouse Y, Horizontal, Vertical");
  }
  return 0;
}

void InputSystem::BeginFrame() {
  World* w = World::TryCurrent();
  uint64_t frame = w ? w->frameTime().frameCount() : 0;
  // A second call in the same frame must not run on, or it would wipe the down and up flags before
  // they were read. Without a current world there is no frame number to compare, so each call
  // applies the queue. The initial UINT64_MAX lets frame 0 through.
  if (w && frame == frameApplied_) return;
  frameApplied_ = frame;

  // Down and up flags last one frame; the held arrays are left alone and carry over.
  mouseDown_.fill(false);
  mouseUp_.fill(false);
  keyDown_.fill(false);
  keyUp_.fill(false);
  text_.clear();
  // Touches that ended last frame are gone; the others stand still unless moved below.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }

  frame_.clear();
  // The list just cleared becomes the new queue, so both buffers are reused, and the events stay
  // readable through frameEvents() until the next frame.
  std::swap(frame_, queued_);
  Vector2 start = pointer_;
  for (auto& e : frame_) {
    switch (e.kind) {
      case Event::Kind::PointerMove:
        pointer_ = e.position;
        mousePresent_ = true;
        break;
      case Event::Kind::PointerButton:
        if (e.down) {
          // Only a change from released sets the flag, so a repeated press isn't a new one. Press
          // and release in one frame leave down and up set but held false.
          if (!mouseHeld_[e.code]) mouseDown_[e.code] = true;
          mouseHeld_[e.code] = true;
        } else {
          if (mouseHeld_[e.code]) mouseUp_[e.code] = true;
          mouseHeld_[e.code] = false;
        }
        break;
      case Event::Kind::Touch: {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.code; });
        // Must be worked out before the push below: with no touches yet, this finger is about to
        // become the first entry.
        bool first = touches_.empty() || (it == touches_.begin());
        if (e.phase == TouchPhase::Began) {
          if (it == touches_.end()) {
            touches_.push_back(Touch{e.code, e.position, {}, TouchPhase::Began, 1});
            // push_back may move the storage, so the iterator has to be taken again.
            it = touches_.end() - 1;
          } else {
            it->position = e.position;
            it->phase = TouchPhase::Began;
          }
        } else if (it != touches_.end()) {
          // Several moves in one frame add up: 10 to 15 to 22 gives a delta of 12.
          it->deltaPosition = it->deltaPosition + (e.position - it->position);
          it->position = e.position;
          // A finger that lands and lifts within one frame reads Ended: the tap still counts.
          it->phase = e.phase;
        } else {
          break;  // a move or end of a finger we never saw begin
        }
        if (first) {
          // The first finger is also the pointer, like a phone's emulated mouse.
          pointer_ = e.position;
          // If a real mouse already holds button 0, the finger adds no second press.
          if (e.phase == TouchPhase::Began && !mouseHeld_[0]) {
            mouseDown_[0] = true;
            mouseHeld_[0] = true;
          } else if ((e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) && mouseHeld_[0]) {
            mouseUp_[0] = true;
            mouseHeld_[0] = false;
          }
        }
        break;
      }
      case Event::Kind::Key: {
        size_t k = static_cast<size_t>(e.code);
        if (e.down) {
          // Keyboard auto-repeat sends further downs while the key is held; these don't count as
          // new presses.
          if (!keyHeld_[k]) keyDown_[k] = true;
          keyHeld_[k] = true;
        } else {
          if (keyHeld_[k]) keyUp_[k] = true;
          keyHeld_[k] = false;
        }
        break;
      }
      case Event::Kind::Text: text_ += e.text; break;
    }
  }
  // Net movement over the frame: going from 100 to 130 and back to 110 gives 10.
  pointerDelta_ = pointer_ - start;
  lastPointer_ = pointer_;
}

}  // namespace engine
