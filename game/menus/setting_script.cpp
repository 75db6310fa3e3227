/*
 * Opens and closes the settings fly-out as a chain of tweens. Each move names the method to run
 * when it lands, and that method starts the next move: OnSetting leads to ShowMusic, and
 * OffSetting to OffSound and then offObj. The names are resolved through Messages, so a renamed
 * step must change there and in its MoveTo call.
 */
#include "game/menus/setting_script.hpp"

#include "engine/core/transform.hpp"
#include "engine/tween/tween.hpp"

namespace game {

const engine::MessageTable& settingScript::Messages() const {
  static const engine::MessageTable table{{"ShowMusic", &settingScript::ShowMusic},
                                          {"OffSound", &settingScript::OffSound},
                                          {"offObj", &settingScript::offObj}};
  return table;
}

// If either object is gone no move starts, and the step named in then does not follow. An empty
// name ends the chain.
void settingScript::MoveTo(const engine::Ref<engine::GameObject>& button, const engine::Ref<engine::GameObject>& place,
                           bool smooth, const char* then) {
  engine::GameObject* b = button.get();
  engine::GameObject* p = place.get();
  if (!b || !p) return;
  engine::TweenArgs args;
  args.position = p->transform().position();
  args.time = kMoveTime;
  args.easetype = smooth ? engine::EaseType::easeInOutSine : engine::EaseType::linear;
  args.onComplete = then;
  // The completion goes to this object rather than to the moved button, because the steps are
  // methods of this component.
  args.oncompletetarget = &gameObject();
  engine::Tween::MoveTo(b, args);
}

void settingScript::StopMoves() {
  // A press while the other chain still runs takes over: its remaining steps must not follow.
  if (auto* b = SoundBtn.get()) engine::Tween::Stop(b);
  if (auto* b = MusicBtn.get()) engine::Tween::Stop(b);
}

void settingScript::OnSetting() {
  StopMoves();
  if (auto* b = SoundBtn.get()) b->SetActive(true);
  MoveTo(SoundBtn, soundBtnPosi, true, "ShowMusic");
}

void settingScript::ShowMusic() {
  if (auto* b = MusicBtn.get()) b->SetActive(true);
  MoveTo(MusicBtn, musicBtnPosi, true, "");
}

void settingScript::OffSetting() {
  StopMoves();
  // The target is the sound button's place, not home: the music button slides onto it and is
  // hidden there before both places are left.
  MoveTo(MusicBtn, soundBtnPosi, false, "OffSound");
}

void settingScript::OffSound() {
  if (auto* b = MusicBtn.get()) b->SetActive(false);
  MoveTo(SoundBtn, OffBTnPosi, false, "offObj");
}

// With both buttons off, the next opening starts with the sound button alone, and ShowMusic brings
// back the other.
void settingScript::offObj() {
  if (auto* b = SoundBtn.get()) b->SetActive(false);
  if (auto* b = MusicBtn.get()) b->SetActive(false);
  gameObject().SetActive(false);
}

}  // namespace game
