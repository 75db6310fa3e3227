/*
 * Counts a level's objectives from what happens in the ride and reports each to the LevelManager,
 * which decides the level. Update polls for flags and hurdles, while the lap event completes Lap
 * levels and ends the others. Nothing more is counted once the manager has decided.
 */
#include "game/levels/level_goal.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/ui/text.hpp"
#include "game/core/game_manager.hpp"
#include "game/levels/level_manager.hpp"
#include "game/race/way_points.hpp"

namespace game {

// Objectives goes down by one as done_ goes up, so the sum stays the level's total: 3 open and 0
// done, then 2 and 1, both give 3.
int LevelGoal::target() const { return manager ? manager->Objectives + done_ : 0; }

void LevelGoal::Start() {
  if (auto* h = hurdles.get()) h->SetActive(hurdlesOn);
  for (auto& f : flags)
    if (f) f->SetActive(true);
  lap_ = WayPoints::onOnLapComp().Subscribe([this](float, int32_t) { RideOver(); });
  ShowProgress();
}

void LevelGoal::OnDestroy() { lap_.Unsubscribe(); }

void LevelGoal::Update() {
  if (!manager || manager->decided()) return;
  if (!horse_) horse_ = engine::GameObject::FindWithTag("myPlayer");
  engine::GameObject* horse = horse_.get();
  if (!horse) return;
  if (kind == Kind::Flags) {
    engine::Vector3 at = horse->transform().position();
    for (auto& f : flags) {
      engine::GameObject* flag = f.get();
      if (!flag || !flag->activeSelf()) continue;
      engine::Vector3 d = flag->transform().position() - at;
      // Height is left out: only the distance along the ground counts.
      d.y = 0;
      if (d.magnitude() > kFlagReach) continue;
      // An inactive flag is skipped above, so each flag counts once.
      flag->SetActive(false);
      Done();
      if (!manager || manager->decided()) return;
    }
  } else if (kind == Kind::Hurdles && hurdles) {
    // A hurdle the horse met is renamed at once; one it knocked has become solid.
    for (engine::Transform* child : hurdles->transform().children()) {
      const engine::GameObject* h = &child->gameObject();
      if (h->name() != "dandi" || seen_.count(h)) continue;
      // Noted whether the hurdle was cleared or knocked, so that it is judged a single time.
      seen_.insert(h);
      const auto* capsule = h->GetComponent<engine::CapsuleCollider>();
      if (capsule && capsule->isTrigger) Done();
      if (!manager || manager->decided()) return;
    }
  }
}

void LevelGoal::Done() {
  ++done_;
  if (manager) manager->ObjectiveDone();
  // Shown after the manager's count has dropped; before that the target would read one too high.
  ShowProgress();
}

void LevelGoal::RideOver() {
  if (!manager || manager->decided()) return;
  if (kind == Kind::Lap) {
    Done();
    return;
  }
  // The horse has stopped past the finish: what is still open can no longer be done.
  GameManager::Instance().GameStatus = LevelManager::kLost;
  manager->OnLevelCheck();
}

void LevelGoal::ShowProgress() {
  auto* t = progressText.get();
  if (!t) return;
  const char* what = kind == Kind::Flags ? "Flags" : kind == Kind::Hurdles ? "Hurdles cleared" : "Lap";
  t->text = std::string(what) + " " + std::to_string(done_) + " / " + std::to_string(target());
}

}  // namespace game
