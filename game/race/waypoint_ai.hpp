#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

namespace game {

// A free-running follower for scenery that moves along a path of its own at a constant speed,
// turning towards each waypoint's own rotation.
class waypoint_AI : public engine::Component {
 public:
  engine::Ref<engine::GameObject> waypoint_parent;
  float speed = 5;
  float rot_speed = 1;
  bool loop = false;
  bool aiwen = false;
  int32_t point = 0;

  void swp(engine::GameObject* path);
  void pause() { aiwen = true; }
  void resume() { aiwen = false; }

  void Awake() override;
  void Update() override;

  const engine::MessageTable& Messages() const override;

 private:
  struct Waypoint {
    engine::Vector3 position;
    engine::Quaternion rotation;
  };
  void CopyPath(engine::GameObject* path);
  void BeginSegment(float now);

  std::vector<Waypoint> path_;
  engine::Vector3 from_;
  engine::Vector3 to_;
  float length_ = 0;
  float startTime_ = 0;
};

}  // namespace game
