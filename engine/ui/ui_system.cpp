/*
 * Flattens the active root canvases into one back-to-front draw list and reads the same list
 * backwards to find what the pointer hits. EarlyUpdate passes the frame's input events in order to
 * the pointer methods or the focused field. Hover, press and focus are held in hovered_, pressed_
 * and focused_ and mirrored by flags on the controls, so both sides have to change together.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"

namespace engine {

namespace {

World& CurrentWorld() { return World::Current(); }

// The control whose targetGraphic (or own image) is this graphic: on its own object or an ancestor.
// (Walks the components directly: this runs for every graphic of every frame.)
Selectable* ControlTinting(const Graphic& g) {
  int depth = 0;
  // Three levels are just enough for a slider's handle: Handle, Handle Slide Area, then the object
  // with the Slider. A deeper target graphic would get no tint.
  for (const Transform* t = &g.transform(); t && depth < 3; t = t->parent(), ++depth)
    for (auto& c : t->gameObject().components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && !s->destroyed() && s->target() == &g) return s;
  return nullptr;
}

Selectable* FirstActiveSelectable(const GameObject& o) {
  for (auto& c : o.components())
    if (auto* s = dynamic_cast<Selectable*>(c.get()); s && !s->destroyed() && s->isActiveAndEnabled()) return s;
  return nullptr;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void Collect(const GameObject& o, Canvas* canvas, std::vector<UiDrawItem>& out) {
  // An inactive object drops its whole subtree, while a disabled graphic below drops only itself.
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->enabled() || g->destroyed()) continue;
    Color color = g->color;
    if (Selectable* s = ControlTinting(*g)) color = Multiply(color, s->tintColor());
    out.push_back({g, g->rect(), color, canvas});
  }
  // Children follow their parent and later siblings follow earlier ones, so later items lie on
  // top. Nested canvases are walked like ordinary children and keep the root canvas in their
  // items.
  for (Transform* child : o.transform().children()) Collect(child->gameObject(), canvas, out);
}

}  // namespace

Vector2 UiSystem::screenSize() const {
  auto& in = CurrentWorld().GetSystem<InputSystem>();
  return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

float UiSystem::scaleFactor(const Canvas& canvas) const {
  Vector2 s = screenSize();
  Vector2 r = canvas.referenceResolution;
  if (r.x <= 0 || r.y <= 0) return 1;
  // The smaller ratio makes the whole reference area fit: a 1920 by 1200 screen and a 1280 by 720
  // reference give min(1.5, 1.67) = 1.5.
  return std::min(s.x / r.x, s.y / r.y);
}

Vector2 UiSystem::ScreenToCanvas(const Canvas& canvas, Vector2 screen) const {
  float k = scaleFactor(canvas);
  Vector2 s = screenSize();
  // Centres the canvas in the space left over. In that example the offset is (0, 60), so screen
  // point (960, 600) becomes (640, 360).
  Vector2 offset{(s.x - canvas.referenceResolution.x * k) / 2, (s.y - canvas.referenceResolution.y * k) / 2};
  return (screen - offset) / k;
}

Vector2 UiSystem::CanvasToScreen(const Canvas& canvas, Vector2 p) const {
  float k = scaleFactor(canvas);
  Vector2 s = screenSize();
  Vector2 offset{(s.x - canvas.referenceResolution.x * k) / 2, (s.y - canvas.referenceResolution.y * k) / 2};
  // Exact inverse of ScreenToCanvas; the two must keep the same scale and offset or clicks would
  // miss what is drawn.
  return p * k + offset;
}

void UiSystem::SortedCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // The serial makes the order total, so a plain sort gives the stable order without the
  // temporary buffer a stable sort allocates every frame.
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->serial_ < b->serial_;
  });
}

std::vector<Canvas*> UiSystem::canvases() const {
  std::vector<Canvas*> out;
  SortedCanvases(out);
  return out;
}

void UiSystem::CollectDrawList(std::vector<UiDrawItem>& out) const {
  out.clear();
  // sorted_ is scratch space refilled by each call and reused to save an allocation per frame.
  SortedCanvases(sorted_);
  for (Canvas* c : sorted_) Collect(c->gameObject(), c, out);
}

Graphic* UiSystem::RaycastAtScreen(Vector2 screen) const {
  // Keeps its capacity between calls; the pointers left in it from the last call are dropped by
  // CollectDrawList before use.
  thread_local std::vector<UiDrawItem> items;
  CollectDrawList(items);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycastTarget) continue;
    // The point is converted for each item, because canvases can differ in reference resolution.
    if (it->rect.Contains(ScreenToCanvas(*it->canvas, screen))) return it->graphic;
  }
  return nullptr;
}

Selectable* UiSystem::ControlAtScreen(Vector2 screen) const {
  Graphic* g = RaycastAtScreen(screen);
  if (!g) return nullptr;
  // Only the topmost graphic counts: if no control is found above it, the search does not go on to
  // graphics behind it. A control that is not interactable is still returned, which lets it block;
  // callers check IsInteractable themselves.
  for (const Transform* t = &g->transform(); t; t = t->parent())
    if (Selectable* s = FirstActiveSelectable(t->gameObject())) return s;
  return nullptr;
}

namespace {
void DragSlider(UiSystem& ui, Slider& slider, Vector2 screen) {
  Canvas* canvas = nullptr;
  for (const Transform* t = &slider.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) canvas = c;
  if (!canvas) return;
  Rect r;
  if (auto* g = slider.GetComponent<Graphic>()) r = g->rect();
  else if (auto* rt = slider.GetComponent<RectTransform>()) r = rt->rect();
  if (r.width <= 0) return;
  Vector2 p = ui.ScreenToCanvas(*canvas, screen);
  // A slider at x 100 and 200 wide with the pointer at 150 gives 0.25, which is 2.5 in a range of
  // 0 to 10. Points beyond the ends stay at 0 or 1.
  slider.SetNormalizedValue(std::clamp((p.x - r.x) / r.width, 0.f, 1.f));
}
}  // namespace

void UiSystem::PointerMove(Vector2 screen) {
  Selectable* over = ControlAtScreen(screen);
  if (over && !over->IsInteractable()) over = nullptr;
  if (hovered_.get() != over) {
    if (auto* h = hovered_.get()) h->hovered_ = false;
    hovered_ = over;
    if (over) over->hovered_ = true;
  }
  // Follows pressed_ and not the control under the pointer, so a drag goes on after the pointer
  // leaves the slider.
  if (pointerDown_)
    if (auto* s = dynamic_cast<Slider*>(pressed_.get()); s && s->IsInteractable()) DragSlider(*this, *s, screen);
}

void UiSystem::PointerDown(Vector2 screen) {
  PointerMove(screen);
  pointerDown_ = true;
  ++presses_;
  Selectable* c = ControlAtScreen(screen);
  if (c && !c->IsInteractable()) c = nullptr;
  if (auto* p = pressed_.get()) p->pressed_ = false;
  pressed_ = c;
  // The cast of a null control is null, so a press on empty space or on another kind of control
  // ends the current edit.
  auto* field = dynamic_cast<InputField*>(c);
  if (focused_.get() != field) Focus(field);
  if (!c) return;
  c->pressed_ = true;
  if (auto* s = dynamic_cast<Slider*>(c)) DragSlider(*this, *s, screen);
}

void UiSystem::PointerUp(Vector2 screen) {
  // Runs while pointerDown_ is still true, so a dragged slider takes the release point as its last
  // value.
  PointerMove(screen);
  pointerDown_ = false;
  ++presses_;
  Selectable* was = pressed_.get();
  // Cleared before the button's listeners run, so they already see the press as over.
  pressed_.reset();
  if (!was) return;
  was->pressed_ = false;
  Selectable* c = ControlAtScreen(screen);
  // Sliding off before the release cancels the click. Sliders and fields have already reacted to
  // the press.
  if (c != was || !c->IsInteractable()) return;
  if (auto* b = dynamic_cast<Button*>(c)) b->Press();
}

void UiSystem::Focus(InputField* field) {
  InputField* old = focused_.get();
  if (old == field) return;
  // Set before onEndEdit runs, so a listener that looks at the focus finds the new field and
  // cannot end the old edit twice.
  focused_ = field;
  if (old) {
    old->focused_ = false;
    old->onEndEdit.Invoke(old->text());
  }
  if (field) {
    field->focused_ = true;
    field->focusTime_ = CurrentWorld().frameTime().unscaledTime();
    // Far beyond a real length, this index asks for the end of the text, as the caret stays within
    // 0..length.
    field->SetCaretPosition(1 << 30);
  }
}

void UiSystem::EarlyUpdate() {
  auto& input = CurrentWorld().GetSystem<InputSystem>();
  // Must come before frameEvents() is read below.
  input.BeginFrame();
  int pointerFinger = -1;
  for (const auto& e : input.frameEvents()) {
    using K = InputSystem::Event::Kind;
    switch (e.kind) {
      case K::PointerMove: PointerMove(e.position); break;
      case K::PointerButton:
        // Buttons other than 0 do nothing in the UI.
        if (e.code != 0) break;
        if (e.down) PointerDown(input.mousePosition());
        else PointerUp(input.mousePosition());
        break;
      case K::Touch:
        // A touch starts a press only while no pointer is down, so a second finger cannot replace
        // the pressed control.
        if (e.phase == TouchPhase::Began && pointerFinger < 0 && !pointerDown_) {
          pointerFinger = e.code;
          PointerDown(e.position);
        } else if (e.phase == TouchPhase::Moved) {
          PointerMove(e.position);
        } else if ((e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) && pointerDown_ &&
                   (pointerFinger < 0 || pointerFinger == e.code)) {
          pointerFinger = -1;
          PointerUp(e.position);
        }
        break;
      case K::Key:
        if (!e.down) break;
        if (auto* f = focused_.get()) {
          switch (static_cast<KeyCode>(e.code)) {
            case KeyCode::Backspace: f->Backspace(); break;
            case KeyCode::Delete: f->DeleteForward(); break;
            case KeyCode::LeftArrow: f->SetCaretPosition(f->caretPosition() - 1); break;
            case KeyCode::RightArrow: f->SetCaretPosition(f->caretPosition() + 1); break;
            case KeyCode::Home: f->SetCaretPosition(0); break;
            case KeyCode::End: f->SetCaretPosition(1 << 30); break;
            // Ends the edit at once: later key and text events of the same frame find no focused
            // field and are dropped.
            case KeyCode::Return: Focus(nullptr); break;
            default: break;
          }
        }
        break;
      case K::Text:
        if (auto* f = focused_.get()) f->InsertText(e.text);
        break;
    }
  }
  // Checked every frame after the events, so a field that was disabled or made non-interactable
  // also ends its edit without any input.
  if (auto* f = focused_.get(); f && !f->IsInteractable()) Focus(nullptr);
}

void UiSystem::OnComponentDestroyed(Component& c) {
  // canvases_ holds plain pointers, so a destroyed canvas has to leave the list here.
  if (auto* canvas = dynamic_cast<Canvas*>(&c)) Unregister(*canvas);
}

void UiSystem::Register(Canvas& c) {
  if (std::find(canvases_.begin(), canvases_.end(), &c) != canvases_.end()) return;
  // The serial breaks ties in sortingOrder: of two equal canvases the one registered later is
  // drawn on top. Registering twice keeps the first serial, but a canvas that was unregistered
  // gets a new one and moves above its equals.
  c.serial_ = ++nextSerial_;
  canvases_.push_back(&c);
}

void UiSystem::Unregister(Canvas& c) { std::erase(canvases_, &c); }

}  // namespace engine
