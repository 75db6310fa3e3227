/*
 * Turns race events, which arrive by name through the message table, into a horse's visible and
 * audible state. Animator flags and playback speed go to the horse and, when hType is set, to the
 * rider's animator as well. Jumps and the gallop after a fall are timed by coroutines, and a fall
 * runs from death through a delayed RagdollInst to a speed override on the horse's mover.
 * LapCompleteNow ends the effects, puts the animators in idle and, for the player's own horse,
 * hands the view to the orbit camera.
 */
#include "game/race/animation_controller.hpp"

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/clone_map.hpp"
#include "engine/core/object_api.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/particle_system.hpp"
#include "game/core/preferences.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"

namespace game {

namespace {
void SetActive(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* g = o.get()) g->SetActive(on);
}

// Copies the pose of `from` onto `to`, then onto the children of `to` that have a namesake among
// the children of `from`; the others keep the pose they came with.
void CopyPose(const engine::Transform& from, engine::Transform& to) {
  to.SetLocalPosition(from.localPosition());
  to.SetLocalRotation(from.localRotation());
  for (engine::Transform* child : to.children())
    for (const engine::Transform* source : from.children())
      if (source->gameObject().name() == child->gameObject().name()) {
        // Recurses by name level by level, so a bone is matched only under a matched parent; with
        // duplicate names the first one in `from` wins.
        CopyPose(*source, *child);
        break;
      }
}
}  // namespace

const engine::MessageTable& AnimationController::Messages() const {
  static const engine::MessageTable table{{"run", &AnimationController::run},
                                          {"jump", &AnimationController::jump},
                                          {"nitroOn", &AnimationController::nitroOn},
                                          {"nitroOff", &AnimationController::nitroOff},
                                          {"badFx", &AnimationController::badFx},
                                          {"LapCompleteNow", &AnimationController::LapCompleteNow},
                                          {"OnFrontCam", &AnimationController::OnFrontCam},
                                          {"OnBackCam", &AnimationController::OnBackCam},
                                          {"OffBackCam", &AnimationController::OffBackCam},
                                          {"AssignMainCam", &AnimationController::AssignMainCam},
                                          {"death", &AnimationController::death},
                                          {"RagdollInst", &AnimationController::RagdollInst}};
  return table;
}

// Points the copy's references at its own parts, so that it does not drive those of the horse it
// was copied from. A new field that refers to a part of the horse needs a line here; deadbody,
// RotateCam and MainCam are left as they are.
void AnimationController::OnCloned(const engine::CloneMap& map) {
  map.Remap(anim);
  map.Remap(anim1);
  map.Remap(nitro);
  map.Remap(matti);
  map.Remap(RiderObj);
  map.Remap(BackCam);
  map.Remap(FrontCam);
  map.Remap(ass);
}

void AnimationController::Awake() {
  {
    // A horse jumps at every hurdle, and may jump again (twice, on a close pair of hurdles) before
    // the last jump's routine has ended: three frames of that routine are made while the scene
    // loads and kept for the jumps (RoutineFrames), not made at the first hurdles.
    engine::Routine first = JumpSequence(), second = JumpSequence(), third = JumpSequence();
  }
  if (!ass) ass = GetComponent<engine::AudioSource>();
  // The gallop stays silent until run() lifts the mute.
  if (auto* a = ass.get()) a->mute = true;
  if (!anim) anim = GetComponent<engine::Animator>();
  SetActive(matti, false);
  EndNitro();
  // From here on hType means that the rider has an animator of its own.
  hType = anim1.get() != nullptr;
}

void AnimationController::Start() { sound_Script = engine::GameObject::FindWithTag("sound"); }

void AnimationController::SetBoth(const char* name, bool value) {
  if (auto* a = anim.get()) a->SetBool(name, value);
  if (hType)
    if (auto* a = anim1.get()) a->SetBool(name, value);
}

void AnimationController::PlaybackBoth(float speed) {
  if (auto* a = anim.get()) a->speed = speed;
  if (hType)
    if (auto* a = anim1.get()) a->speed = speed;
}

void AnimationController::SetDust(bool playing) {
  auto* dust = matti.get();
  if (!dust) return;
  dust->GetComponentsInChildren(true, dust_);
  for (auto* p : dust_) playing ? p->Play() : p->Pause();
}

void AnimationController::run() {
  SetBoth("run", true);
  SetActive(matti, true);
  SetDust(true);
  if (Preferences::Instance().Sound() != 0)
    if (auto* a = ass.get()) {
      a->mute = false;
      // run may be asked for again while galloping; the test keeps the sound from starting over.
      if (!a->isPlaying()) a->Play();
    }
}

void AnimationController::jump() {
  SetBoth("jump", true);
  SetDust(false);
  StartCoroutine(JumpSequence());
}

// The flags are cleared one after the other: the horse's 0.12 s after the jump, the rider's 1.0 s
// later, at 1.12 s, when the dust also resumes.
engine::Routine AnimationController::JumpSequence() {
  co_await engine::Wait(JumpClear);
  if (auto* a = anim.get()) a->SetBool("jump", false);
  co_await engine::Wait(RiderJumpClear);
  if (hType)
    if (auto* a = anim1.get()) a->SetBool("jump", false);
  SetDust(true);
}

void AnimationController::EndNitro() {
  SetActive(nitro, false);
  PlaybackBoth(1);
}

void AnimationController::nitroOn() {
  SetActive(nitro, true);
  PlaybackBoth(NitroPlayback);
  // SoundController answers to this name and decides by the sound switch whether it is heard.
  if (auto* s = sound_Script.get()) s->SendMessage("nitroSound");
}

void AnimationController::nitroOff() { EndNitro(); }

// Nothing here times the slowdown: 0.8 holds until another call sets the playback speed, such as
// nitroOff, which returns it to 1.
void AnimationController::badFx() { PlaybackBoth(SlowPlayback); }

void AnimationController::OnFrontCam() {
  SetActive(FrontCam, true);
  SetActive(BackCam, false);
}

void AnimationController::OnBackCam() {
  SetActive(BackCam, true);
  SetActive(FrontCam, false);
}

void AnimationController::OffBackCam() { SetActive(BackCam, false); }

void AnimationController::LapCompleteNow() {
  if (auto* a = ass.get()) a->mute = true;
  SetActive(matti, false);
  // Has to come before the idle speed is set below, since it puts playback back to 1 and would
  // undo the 0.7.
  EndNitro();
  OrbitCamera();
  if (hType)
    if (auto* a = anim1.get()) {
      a->speed = IdlePlayback;
      a->SetBool("jump", false);
      a->SetBool("run", false);
      a->SetBool("idle", true);
    }
  if (auto* a = anim.get()) {
    a->SetBool("jump", false);
    a->SetBool("run", false);
    a->SetBool("idle", true);
    a->speed = IdlePlayback;
  }
}

void AnimationController::OrbitCamera() {
  if (!CompareTag("myPlayer")) return;
  SetActive(BackCam, false);
  SetActive(FrontCam, false);
  auto* orbit = RotateCam.get();
  // Without an orbit camera the main camera is left enabled, so the scene keeps a view.
  if (!orbit) return;
  orbit->SetActive(true);
  // A horse that was given no main camera (training gives none) leaves the cameras to the orbit.
  if (auto* main = MainCam.get()) main->SetEnabled(false);
  orbit->SendMessage("SetTarget", &gameObject());
}

// The player's horse is moved by WayPoints and the others by WayPointAi, so the tag decides which
// one gets the speed. If that component is absent, nothing happens.
void AnimationController::SpeedOverride(float v) {
  if (!CompareTag("myPlayer")) {
    if (auto* ai = GetComponent<WayPointAi>()) ai->UpdateSpeed(v);
  } else if (auto* own = GetComponent<WayPoints>()) {
    own->UpdateSpeed(v);
  }
}

// Falls back to 1 second when there is no animator, controller or "Die" state, so that death still
// has a delay to use.
float AnimationController::FallLength() const {
  if (auto* a = anim.get(); a && a->runtimeAnimatorController)
    if (auto* s = a->runtimeAnimatorController->FindState("Die")) return s->length;
  return 1;
}

void AnimationController::death() {
  SpeedOverride(2);
  if (auto* a = anim.get()) a->SetBool("die", true);
  // The fall animation ends in the thrown body.
  Invoke("RagdollInst", FallLength());
}

void AnimationController::RagdollInst() {
  if (body_) return;  // one rider, one fall
  if (auto* a = anim.get()) a->SetBool("die", false);
  engine::GameObject* rider = RiderObj.get();
  if (rider) rider->SetActive(false);
  if (auto* tmpl = deadbody.get(); tmpl && rider) {
    // The rider is already hidden, but its transform still gives the pose to copy.
    const engine::Transform& r = rider->transform();
    body_ = engine::Instantiate(*tmpl, r.position(), r.rotation());
    // CopyPose sets positions and rotations only, so this scale survives it.
    if (hType) body_->transform().SetLocalScale(engine::Vector3::one() * BodyScale);
    CopyPose(r, body_->transform());
    // CopyPose gave the root the rider's local position, which is relative to its parent; this
    // puts the body back at the rider's place in the world. It is shown only after that, fully
    // posed.
    body_->transform().SetPositionAndRotation(r.position(), r.rotation());
    body_->SetActive(true);
  }
  if (hType) {
    SpeedOverride(18);
  } else {
    StartCoroutine(RiderlessGallop());
  }
}

engine::Routine AnimationController::RiderlessGallop() {
  SpeedOverride(0);
  co_await engine::Wait(1.5f);
  SpeedOverride(3.5f);
  co_await engine::Wait(1.0f);
  SpeedOverride(10.5f);
  co_await engine::Wait(1.0f);
  SpeedOverride(18);
}

}  // namespace game
