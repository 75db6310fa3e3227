#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

// `gallopra --count-allocations`: the heap allocations of the frame thread, frame by frame, summed
// per scene. A frame is steady when the scene has run its first kLoadingFrames frames and the frame
// itself brings nothing new: no scene load, no input (an event from the window or a press from a
// driver), no traffic with another thread (a network message or web reply in, a message to the
// server or a web request out), no new object and no object switched on or off (a panel shown or
// hidden), and it is not the frame the game quits in. Calls
// into the window system and the GL driver are set aside (base::HeapCount::Aside): their
// allocations are the driver's.
class FrameAllocations {
 public:
  static constexpr long kLoadingFrames = 60;

  struct Scene {
    std::string name;
    long frames = 0;
    long allocations = 0;  // in every frame
    long steadyFrames = 0;
    long steadyAllocations = 0;
  };

  // Starts counting the calling thread, the one that runs the world's frames.
  explicit FrameAllocations(engine::World& world);
  ~FrameAllocations();
  FrameAllocations(const FrameAllocations&) = delete;
  FrameAllocations& operator=(const FrameAllocations&) = delete;

  void BeforeFrame();
  void AfterFrame();

  const std::vector<Scene>& scenes() const { return scenes_; }
  // The table printed at exit, a line per scene in the order they were first reached.
  std::string Report() const;

 private:
  struct Marks {
    long allocations = 0;
    uint64_t loads = 0, traffic = 0, created = 0, switches = 0, presses = 0;
  };
  Marks Take() const;
  Scene& SceneNamed(const std::string& name);

  engine::World& world_;
  std::vector<Scene> scenes_;
  Marks before_;
  long framesInScene_ = 0;
};

}  // namespace app
