#pragma once
// Small tracks and horses for the race tests, on the simulated clock: a straight lane of waypoints
// along +z, markers and hurdles placed on it, a horse with a follower, and a listener that keeps
// what the followers tell the rest of the horse ("nitroOn", "jump", "LapCompleteNow", ...).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/log.hpp"
#include "game/core/game_manager.hpp"

namespace racetest {

// What the followers and the speed component send to their own horse, in order, with the
// argument of those that take one.
struct HorseEffects : engine::Component {
  std::vector<std::string> heard;
  std::vector<int32_t> reports;  // "SendmyWayPointsNo" arguments

  int Count(const std::string& what) const {
    int n = 0;
    for (const auto& h : heard) n += h == what;
    return n;
  }
  void Clear() {
    heard.clear();
    reports.clear();
  }

  void nitroOn() { heard.push_back("nitroOn"); }
  void nitroOff() { heard.push_back("nitroOff"); }
  void badFx() { heard.push_back("badFx"); }
  void jump() { heard.push_back("jump"); }
  void death() { heard.push_back("death"); }
  void LapCompleteNow() { heard.push_back("LapCompleteNow"); }
  void CompRoundPosi() { heard.push_back("CompRoundPosi"); }
  void SendHitHurdles() { heard.push_back("SendHitHurdles"); }
  void dandaWajjaTraning() { heard.push_back("dandaWajjaTraning"); }
  void SendmyWayPointsNo(int32_t n) { reports.push_back(n); }

  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"nitroOn", &HorseEffects::nitroOn},
                                            {"nitroOff", &HorseEffects::nitroOff},
                                            {"badFx", &HorseEffects::badFx},
                                            {"jump", &HorseEffects::jump},
                                            {"death", &HorseEffects::death},
                                            {"LapCompleteNow", &HorseEffects::LapCompleteNow},
                                            {"CompRoundPosi", &HorseEffects::CompRoundPosi},
                                            {"SendHitHurdles", &HorseEffects::SendHitHurdles},
                                            {"dandaWajjaTraning", &HorseEffects::dandaWajjaTraning},
                                            {"SendmyWayPointsNo", &HorseEffects::SendmyWayPointsNo}};
    return table;
  }
};

// A hurdle marker as "OffObstacle" reaches it.
struct HurdleEffects : engine::Component {
  int offs = 0;
  void OffObstacle() { ++offs; }
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"OffObstacle", &HurdleEffects::OffObstacle}};
    return table;
  }
};

inline engine::AnimatorControllerPtr HorseAnimations() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = "horse";
  c->parameters = {{"stop", engine::AnimatorParameterType::Bool}};
  c->states = {{"Run", 1, true}, {"Jump", 1, false}};
  return c;
}

class RaceTest : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::World::Scope scope{world};
  engine::LogCapture log{world.log()};

  void SetUp() override { game::GameManager::Instance().isTrainingMode = true; }

  // A lane of `n` waypoints `spacing` apart along +z from `origin`.
  engine::GameObject* Lane(int n, float spacing = 4, engine::Vector3 origin = {}) {
    auto* lane = engine::GameObject::Create("lane");
    for (int i = 0; i < n; ++i) {
      auto* wp = engine::GameObject::Create("wp" + std::to_string(i), &lane->transform());
      wp->transform().SetPosition(origin + engine::Vector3{0, 0, spacing * i});
    }
    return lane;
  }

  // A horse at `at` with a trigger box and a kinematic body, the follower T, an animator and the
  // listener; `tag` as the race scene sets it.
  template <class T>
  engine::GameObject* Horse(const std::string& tag, engine::Vector3 at = {}) {
    auto* h = engine::GameObject::Create("horse");
    h->SetTag(tag);
    h->transform().SetPosition(at);
    h->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* box = h->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {1, 2, 2};
    h->AddComponent<engine::Animator>(HorseAnimations());
    h->AddComponent<HorseEffects>();
    h->AddComponent<T>();
    return h;
  }

  // A trigger across the lane at distance z: the finish line, a jump mark, a hurdle.
  engine::GameObject* Marker(const std::string& name, float z, const std::string& tag = "Untagged") {
    auto* m = engine::GameObject::Create(name);
    m->SetTag(tag);
    m->transform().SetPosition({0, 0, z});
    auto* c = m->AddComponent<engine::BoxCollider>();
    c->isTrigger = true;
    c->size = {6, 4, 0.2f};
    return m;
  }
  engine::GameObject* Hurdle(const std::string& name, float z) {
    auto* h = engine::GameObject::Create(name);
    h->transform().SetPosition({0, 0, z});
    auto* c = h->AddComponent<engine::CapsuleCollider>();
    c->isTrigger = true;
    c->direction = 0;
    c->height = 6;
    c->radius = 0.3f;
    h->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    h->AddComponent<HurdleEffects>();
    return h;
  }

  // Runs frames until game time reaches `t` seconds (from the world's start).
  void RunTo(double t) {
    if (t > world.frameTime().time()) world.RunFor(t - world.frameTime().time());
  }
};

}  // namespace racetest
