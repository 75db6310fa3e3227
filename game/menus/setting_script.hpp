#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game {

// The settings fly-out of the main menu: the sound button slides out, then the music button below
// it; closing slides the music button back onto the sound button, then both home, and the fly-out
// hides itself. Each step starts when the move before it has landed.
class settingScript : public engine::Component {
 public:
  static constexpr float kMoveTime = 0.2f;

  engine::Ref<engine::GameObject> soundBtnPosi;  // where the sound button rests while open
  engine::Ref<engine::GameObject> musicBtnPosi;  // where the music button rests while open
  engine::Ref<engine::GameObject> OffBTnPosi;    // where both start and end
  engine::Ref<engine::GameObject> SoundBtn;
  engine::Ref<engine::GameObject> MusicBtn;

  void OnSetting();
  void OffSetting();

  const engine::MessageTable& Messages() const override;

 private:
  // The completions of the moves, reached by name.
  void ShowMusic();
  void OffSound();
  void offObj();
  void StopMoves();
  void MoveTo(const engine::Ref<engine::GameObject>& button, const engine::Ref<engine::GameObject>& place, bool smooth,
              const char* then);
};

}  // namespace game
