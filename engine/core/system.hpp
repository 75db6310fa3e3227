#pragma once

namespace engine {

class Component;

// A system of the world, stepped by the frame loop (physics, tweens, animation, input, audio, drawing). Each hook
// runs once per frame at its place in the frame order; see World::RunFrame.
class System {
 public:
  virtual ~System() = default;
  virtual void EarlyUpdate() {}            // start of the frame, before fixed steps (input)
  virtual void FixedStep(float /*dt*/) {}  // after FixedUpdate, once per fixed step (physics)
  virtual void Update() {}                 // after the components' Update (tweens)
  virtual void LateUpdate() {}             // after the components' LateUpdate (animation, cameras)
  virtual void Draw() {}                   // last (the renderer)
  virtual void OnComponentDestroyed(Component& /*c*/) {}
};

}  // namespace engine
