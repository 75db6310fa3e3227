#pragma once

#include <set>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class LevelManager;

// What a level asks of the rider, on the level's content object: reach the flags along the lane,
// clear hurdles with a jump (a knocked one does not count), or finish the lap. Each objective
// done goes to the level manager; a ride that ends with objectives still open loses the level.
class LevelGoal : public engine::Component {
 public:
  enum class Kind { Flags, Hurdles, Lap };
  static constexpr float kFlagReach = 3;  // metres from a flag at which it counts as reached

  Kind kind = Kind::Flags;
  bool hurdlesOn = false;  // the track's hurdles stand in this level
  engine::Ref<LevelManager> manager;
  engine::Ref<engine::GameObject> hurdles;  // the track's hurdles
  std::vector<engine::Ref<engine::GameObject>> flags;
  engine::Ref<engine::Text> progressText;  // "Flags 1 / 3"

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  int done() const { return done_; }
  int target() const;

 private:
  void Done();
  void ShowProgress();
  void RideOver();

  engine::Ref<engine::GameObject> horse_;
  std::set<const engine::GameObject*> seen_;  // hurdles already counted
  engine::Subscription lap_;
  int done_ = 0;
};

}  // namespace game
