#pragma once

#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/system.hpp"
#include "engine/tween/tween_args.hpp"

namespace engine {

class GameObject;

// Runs the move tweens of a world after the components' Update, on game time (they hold while the
// time scale is 0). A tween lands exactly on its position in the frame its time is reached; its
// completion runs after it has been removed, so starting the next tween there works.
class TweenSystem : public System {
 public:
  void MoveTo(GameObject& target, TweenArgs args);
  void Stop(const GameObject& target);
  bool IsTweening(const GameObject& target) const;
  size_t running() const { return tweens_.size(); }

  void Update() override;

 private:
  struct Running {
    Ref<GameObject> target;
    TweenArgs args;
    Vector3 from;
    float elapsed = 0;
    bool started = false;
    bool stopped = false;
    bool ownTarget = false;  // the completion goes to a given object, not the moved one
  };
  std::vector<Running> tweens_;
  bool updating_ = false;
};

}  // namespace engine
