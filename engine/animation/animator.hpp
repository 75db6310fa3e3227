#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.hpp"
#include "engine/animation/animator_state_info.hpp"
#include "engine/core/component.hpp"

namespace engine {

// Plays a state machine (AnimatorController) on an object: named parameters set by code drive the
// transitions; the renderer poses the model from the current state and its normalised time. The
// machine advances once per frame after LateUpdate, by game time × `speed`, so a parameter set in
// Update or a trigger contact is seen by the state before the next frame's Update.
// Unknown parameters are logged, never fatal.
class Animator : public Component {
 public:
  float speed = 1;  // playback speed of the whole animator
  AnimatorControllerPtr runtimeAnimatorController;

  Animator() = default;
  explicit Animator(AnimatorControllerPtr controller) : runtimeAnimatorController(std::move(controller)) {}
  Animator(const Animator& o) : Component(o), speed(o.speed), runtimeAnimatorController(o.runtimeAnimatorController) {}

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // Layer 0 is the only layer; other indices give an empty state.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
  // Jumps to a state now (normalised time 0).
  void Play(std::string_view stateName);
  void Rebind();

  // Advances the machine; the animation system calls it once per frame.
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;

 private:
  struct Param {
    std::string name;
    AnimatorParameterType type;
    float value;
  };
  Param* Find(std::string_view name, AnimatorParameterType type, const char* op);
  const Param* Find(std::string_view name, AnimatorParameterType type, const char* op) const;
  bool Holds(const AnimatorTransition& t) const;
  void Enter(const AnimatorStateDef* state);
  void EnsureBound();

  std::vector<Param> params_;
  const AnimatorStateDef* state_ = nullptr;
  const AnimatorController* bound_ = nullptr;
  float time_ = 0;  // seconds into the current state (at speed 1)
};

}  // namespace engine
