/*
 * Replaces the objects of a world with those of another scene. Load and LoadAsync only record a
 * request; EndOfFrame advances the background operations and carries out at most one pending load
 * through Perform, which LoadNow calls directly. Perform destroys what is not persistent before it
 * runs the scene's builder inside a lifecycle batch.
 */
#include "engine/core/scene_loader.hpp"

#include <exception>

#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

SceneLoader::SceneLoader(World& world) : world_(world) {}

// Defined here because destroying the operations needs the complete AsyncOperation, which the
// header only forward-declares.
SceneLoader::~SceneLoader() = default;

int SceneLoader::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

void SceneLoader::Load(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    world_.log().Error("LoadScene: there is no scene at build index " + std::to_string(index) +
                       " (the build list has " + std::to_string(buildList_.size()) + ")");
    return;
  }
  // One request is kept: a second Load in the same frame replaces the first.
  pending_ = {index, nullptr};
}

void SceneLoader::Load(std::string_view name) {
  int index = IndexOf(name);
  if (index < 0) {
    world_.log().Error("LoadScene: no scene named \"" + std::string(name) + "\" in the build list");
    return;
  }
  Load(index);
}

AsyncOperation& SceneLoader::LoadAsync(int index) {
  asyncOps_.push_back(std::make_unique<AsyncOperation>());
  AsyncOperation& op = *asyncOps_.back();
  op.index_ = index;
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    world_.log().Error("LoadSceneAsync: there is no scene at build index " + std::to_string(index));
    // Already done, so it never reaches activation and is dropped at the next end of frame.
    op.done_ = true;
  }
  return op;
}

AsyncOperation& SceneLoader::LoadAsync(std::string_view name) {
  int index = IndexOf(name);
  if (index < 0) world_.log().Error("LoadSceneAsync: no scene named \"" + std::string(name) + "\" in the build list");
  return LoadAsync(index);
}

// Allowed to activate, an operation shows 0.45 after the first end of frame and 0.9 after the
// second, and loads in the third; otherwise it stays at 0.9.
void SceneLoader::AdvanceAsyncLoads() {
  // A background load takes a few frames: 0 → 0.45 → 0.9, then activation when allowed.
  for (auto& op : asyncOps_) {
    if (op->done_ || pending_.async == op.get()) continue;
    if (op->stage_ < 2) {
      ++op->stage_;
      op->progress_ = 0.45f * op->stage_;
    } else if (op->allowSceneActivation) {
      pending_ = {op->index_, op.get()};
    }
  }
  std::erase_if(asyncOps_,
                [this](const std::unique_ptr<AsyncOperation>& op) { return op->done_ && pending_.async != op.get(); });
}

void SceneLoader::EndOfFrame() {
  AdvanceAsyncLoads();
  if (pending_.index < 0) return;
  PendingLoad load = pending_;
  // Cleared before the load, so that a Load called by the builder or by `completed` stays
  // requested for the next end of frame.
  pending_ = {};
  Perform(load.index);
  if (load.async) {
    load.async->progress_ = 1;
    load.async->done_ = true;
    if (load.async->completed) load.async->completed();
  }
}

void SceneLoader::LoadNow(int index) {
  World::Scope scope(world_);
  Perform(index);
}

void SceneLoader::Perform(int index) {
  // Checked again, since the build list may have been replaced after the request.
  if (index < 0 || index >= static_cast<int>(buildList_.size())) return;
  // Everything but the persistent objects goes.
  DestroyQueue& destroys = world_.destroyQueue();
  for (auto& o : world_.objects()) {
    // The root decides: a child of a persistent root stays, whatever its own flag says.
    GameObject& root = o->transform().root().gameObject();
    if (!root.persistent_ && !o->destroyPending_) destroys.Enqueue(*o);
  }
  bool wasInFrame = world_.inFrame_;
  world_.inFrame_ = true;
  destroys.Flush();
  world_.inFrame_ = wasInFrame;
  world_.Compact();
  ++loads_;
  activeIndex_ = index;
  // Set before the build, so the builder already sees the new scene as active.
  activeName_ = buildList_[index].name;
  ObjectLifecycle& lifecycle = world_.lifecycle();
  lifecycle.BeginBatch();
  try {
    if (buildList_[index].build) buildList_[index].build();
  } catch (const std::exception& e) {
    world_.log().Error("building scene " + activeName_ + " failed: " + e.what());
  }
  lifecycle.EndSceneBatch();
}

}  // namespace engine
