#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AsyncOperation;
class World;

// One scene entry of the build list.
struct SceneEntry {
  std::string name;
  std::function<void()> build;  // creates the scene's objects
};

// The scenes of one world: the build list, the active scene, and loads. A load replaces every object
// but the persistent ones with the objects the scene's builder makes; they all wake once it is done.
class SceneLoader {
 public:
  explicit SceneLoader(World& world);
  ~SceneLoader();
  SceneLoader(const SceneLoader&) = delete;
  SceneLoader& operator=(const SceneLoader&) = delete;

  void SetBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  int IndexOf(std::string_view name) const;

  // Requests a load; it happens at the end of the current frame (or of the next, outside a frame).
  void Load(int index);
  void Load(std::string_view name);
  AsyncOperation& LoadAsync(int index);
  AsyncOperation& LoadAsync(std::string_view name);
  // Loads now; only for starting up, outside the frame loop.
  void LoadNow(int index);

  const std::string& activeName() const { return activeName_; }
  int activeIndex() const { return activeIndex_; }
  uint64_t loads() const { return loads_; }

  // The end of the frame: background loads move on, and a requested load happens.
  void EndOfFrame();

 private:
  struct PendingLoad {
    int index = -1;
    AsyncOperation* async = nullptr;
  };
  void Perform(int index);
  void AdvanceAsyncLoads();

  World& world_;
  std::vector<SceneEntry> buildList_;
  std::string activeName_;
  int activeIndex_ = -1;
  uint64_t loads_ = 0;
  PendingLoad pending_;
  std::vector<std::unique_ptr<AsyncOperation>> asyncOps_;
};

}  // namespace engine
