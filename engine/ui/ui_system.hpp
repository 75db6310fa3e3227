#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/system.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Canvas;
class Graphic;
class InputField;
class Selectable;

// One thing to draw, in draw order (later items on top).
struct UiDrawItem {
  Graphic* graphic;
  Rect rect;    // canvas coordinates (see RectTransform)
  Color color;  // graphic colour × the tint of the control it belongs to
  Canvas* canvas;
};

// The UI of a world: the root canvases, the mapping between screen pixels and canvas units, the draw
// order, hit testing and the pointer and keyboard handling of buttons, sliders and input fields.
// The pointer events of each frame are taken from InputSystem at the start of the frame; tests use
// the same PointerDown/PointerUp path through UiDriver.
class UiSystem : public System {
 public:
  // Screen size in pixels (kept in step with InputSystem's).
  Vector2 screenSize() const;
  // Canvas units per screen pixel and back: the canvas is scaled uniformly to fit and centred.
  float scaleFactor(const Canvas& canvas) const;
  Vector2 ScreenToCanvas(const Canvas& canvas, Vector2 screen) const;
  Vector2 CanvasToScreen(const Canvas& canvas, Vector2 canvasPoint) const;

  // Root canvases in draw order.
  std::vector<Canvas*> canvases() const;
  // Fills `out` (cleared first) with every visible graphic in draw order; reuse `out` across frames
  // and nothing is allocated once it has grown.
  void CollectDrawList(std::vector<UiDrawItem>& out) const;

  // The topmost raycast-target graphic at a screen point over all canvases, or nullptr.
  Graphic* RaycastAtScreen(Vector2 screen) const;
  // The control that a press at this screen point goes to: the nearest Selectable at or above the
  // topmost graphic there (interactable or not), or nullptr.
  Selectable* ControlAtScreen(Vector2 screen) const;

  // Pointer handling, in screen pixels. A click is a press and a release over the same
  // interactable control.
  void PointerMove(Vector2 screen);
  void PointerDown(Vector2 screen);
  void PointerUp(Vector2 screen);
  // Presses and releases handled so far, from the input or from a UiDriver.
  uint64_t pointerPresses() const { return presses_; }

  InputField* focusedField() const { return focused_.get(); }
  void Focus(InputField* field);

  void EarlyUpdate() override;
  void OnComponentDestroyed(Component& c) override;

  // Canvas bookkeeping.
  void Register(Canvas& c);
  void Unregister(Canvas& c);

 private:
  void SortedCanvases(std::vector<Canvas*>& out) const;

  std::vector<Canvas*> canvases_;
  mutable std::vector<Canvas*> sorted_;  // scratch, reused every frame
  uint64_t nextSerial_ = 0;
  Ref<Selectable> pressed_, hovered_;
  Ref<InputField> focused_;
  bool pointerDown_ = false;
  uint64_t presses_ = 0;
};

}  // namespace engine
