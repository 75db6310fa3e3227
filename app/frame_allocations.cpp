/*
 * Charges the frame thread's heap allocations to scenes by comparing readings taken on both sides
 * of a frame. BeforeFrame stores the first set; AfterFrame takes the second, adds the difference
 * to the active scene's totals and decides whether the frame was steady; Report formats the
 * totals. The two calls must bracket one frame on the thread that built the object, because the
 * allocation and traffic counters are per thread.
 */
#include "app/frame_allocations.hpp"

#include <cstdio>

#include "base/heap_count.hpp"
#include "base/traffic.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/ui_system.hpp"

namespace app {

FrameAllocations::FrameAllocations(engine::World& world) : world_(world) {
  base::HeapCount::CountThisThread(true);
  scenes_.reserve(16);  // the report's own bookkeeping stays out of the frames it counts
}

FrameAllocations::~FrameAllocations() { base::HeapCount::CountThisThread(false); }

FrameAllocations::Marks FrameAllocations::Take() const {
  Marks m;
  m.allocations = base::HeapCount::ThisThread();
  m.loads = world_.scenes().loads();
  m.traffic = base::Traffic::OnThisThread();
  m.created = world_.lifecycle().created();
  m.switches = world_.lifecycle().switches();
  // Without a UI system presses stays 0 in both readings, so it never counts as input.
  if (auto* ui = world_.FindSystem<engine::UiSystem>()) m.presses = ui->pointerPresses();
  return m;
}

void FrameAllocations::BeforeFrame() { before_ = Take(); }

void FrameAllocations::AfterFrame() {
  // Read before the bookkeeping below, so that adding a scene entry is not charged to the frame.
  const Marks after = Take();
  const long made = after.allocations - before_.allocations;
  const bool loaded = after.loads != before_.loads;
  // The loading frame becomes number 0: frames 0 to 59 count as loading, and the 61st is the first
  // that can be steady.
  if (loaded) framesInScene_ = 0;
  bool input = after.presses != before_.presses;
  if (auto* in = world_.FindSystem<engine::InputSystem>())
    input = input || !in->frameEvents().empty() || !in->inputString().empty();
  // The frame the game quits in closes its connections and saves its settings: not steady either.
  const bool steady = !loaded && framesInScene_ >= kLoadingFrames && !input && after.traffic == before_.traffic &&
                      after.created == before_.created && after.switches == before_.switches && !world_.hasQuit();
  ++framesInScene_;
  // A frame that switches scenes is charged to the scene active at its end.
  Scene& s = SceneNamed(world_.scenes().activeName());
  ++s.frames;
  s.allocations += made;
  if (steady) {
    ++s.steadyFrames;
    s.steadyAllocations += made;
  }
}

FrameAllocations::Scene& FrameAllocations::SceneNamed(const std::string& name) {
  for (Scene& s : scenes_)
    if (s.name == name) return s;
  scenes_.push_back(Scene{name});
  return scenes_.back();
}

std::string FrameAllocations::Report() const {
  std::string out =
      "heap allocations per scene (steady frames: after a scene's first " + std::to_string(kLoadingFrames) +
      " frames, without a scene load, input, network message or request, new object or object switched on or off):\n";
  for (const Scene& s : scenes_) {
    char line[256];
    // 30 allocations in 600 steady frames print 0.050; a scene without steady frames prints 0.000
    // instead of dividing by zero.
    const double per = s.steadyFrames ? static_cast<double>(s.steadyAllocations) / s.steadyFrames : 0.0;
    std::snprintf(line, sizeof line,
                  "scene %s: %ld frames, %ld allocations; %ld steady frames, %ld allocations in them, %.3f per "
                  "steady frame\n",
                  s.name.empty() ? "(none)" : s.name.c_str(), s.frames, s.allocations, s.steadyFrames,
                  s.steadyAllocations, per);
    out += line;
  }
  return out;
}

}  // namespace app
