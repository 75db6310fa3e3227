#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Animator;
class AudioSource;
class Camera;
class ParticleSystem;
}  // namespace engine

namespace game {

// A horse's looks during a race: its and its rider's animations, the nitro and dust effects, the
// galloping sound, its own front and back cameras, the orbit camera after the finish, and the
// rider's fall with the thrown body.
class AnimationController : public engine::Component {
 public:
  static constexpr float NitroPlayback = 1.3f;
  static constexpr float SlowPlayback = 0.8f;
  static constexpr float IdlePlayback = 0.7f;
  static constexpr float JumpClear = 0.12f;      // "jump" is cleared on the horse this long after it
  static constexpr float RiderJumpClear = 1.0f;  // and on the rider this long after that
  static constexpr float BodyScale = 0.01107415f;

  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Animator> anim1;  // the rider's own animator; may be absent
  bool hType = false;
  engine::Ref<engine::GameObject> nitro;
  engine::Ref<engine::GameObject> matti;  // the dust under the hooves
  engine::Ref<engine::GameObject> RiderObj;
  engine::Ref<engine::GameObject> deadbody;  // the thrown rider's template
  engine::Ref<engine::GameObject> RotateCam;
  engine::Ref<engine::GameObject> BackCam;
  engine::Ref<engine::GameObject> FrontCam;
  engine::Ref<engine::Camera> MainCam;
  engine::Ref<engine::AudioSource> ass;
  engine::Ref<engine::GameObject> sound_Script;  // the object tagged "sound", when the scene has one

  void run();
  void jump();
  void nitroOn();
  void nitroOff();
  void badFx();
  void LapCompleteNow();
  void OnFrontCam();
  void OnBackCam();
  void OffBackCam();
  void AssignMainCam(engine::Camera* camera) { MainCam = camera; }
  // The rider falls; the thrown body follows at the end of the fall (RagdollInst).
  void death();
  void RagdollInst();
  // How long the fall lasts before the body is thrown: the length of the horse's "Die" state.
  float FallLength() const;

  void Awake() override;
  void Start() override;
  void OnCloned(const engine::CloneMap& map) override;

  const engine::MessageTable& Messages() const override;

 private:
  void EndNitro();
  void OrbitCamera();
  void SpeedOverride(float v);
  void SetBoth(const char* name, bool value);
  void PlaybackBoth(float speed);
  void SetDust(bool playing);
  engine::Routine JumpSequence();
  engine::Routine RiderlessGallop();

  engine::GameObject* body_ = nullptr;         // the thrown body, once made
  std::vector<engine::ParticleSystem*> dust_;  // scratch of SetDust, kept between jumps
};

}  // namespace game
