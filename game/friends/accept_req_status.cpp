/*
 * Slides a banner in for a new friendship and out again after a wait. ShowAcceptStatus tells the
 * subscribers first, then fills and shows the banner and restarts the one hide routine.
 */
#include "game/friends/accept_req_status.hpp"

#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"

namespace game {

namespace {
struct Statics {
  engine::Event<const std::string&> onNowFriend;
};
Statics& State() { return engine::World::Current().Static<Statics>(); }
}  // namespace

engine::Event<const std::string&>& AcceptReqStatus::onNowFriend() { return State().onNowFriend; }

void AcceptReqStatus::ShowAcceptStatus(const std::vector<std::string>& x) {
  // Only the id and the name are read, so two pieces are enough; with fewer, nothing is raised or
  // shown.
  if (x.size() < 2) return;
  auto& event = State().onNowFriend;
  if (event.HasSubscribers()) event.Raise(x[0]);
  if (name) name->text = x[1];
  gameObject().SetActive(true);
  if (showReqObj) engine::Tween::MoveTo(&gameObject(), showReqObj->transform().position(), 0.5f);
  // A second friendship within the five seconds keeps the banner up for five more.
  StopCoroutine(hiding_);
  hiding_ = StartCoroutine(HideLater());
}

engine::Routine AcceptReqStatus::HideLater() {
  co_await engine::Wait(kShown);
  if (!hideReqObj) {
    gameObject().SetActive(false);
    co_return;
  }
  engine::TweenArgs args;
  args.position = hideReqObj->transform().position();
  args.time = 0.3f;
  // The banner may be destroyed before the slide ends, so the callback holds a Ref and tests it.
  args.onCompleteAction = [banner = engine::Ref<engine::GameObject>(&gameObject())] {
    if (banner) banner->SetActive(false);
  };
  engine::Tween::MoveTo(&gameObject(), args);
}

}  // namespace game
