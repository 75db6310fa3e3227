/*
 * Start schedules Dots by its name, so the key in the message table and the string given to
 * InvokeRepeating must stay the same.
 */
#include "game/login/loading_text_animation.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"

namespace game {

const engine::MessageTable& loadingAnimation::Messages() const {
  static const engine::MessageTable table{{"Dots", &loadingAnimation::Dots}};
  return table;
}

void loadingAnimation::Start() {
  text_ = GetComponent<engine::Text>();
  InvokeRepeating("Dots", 0, kStepSeconds);
}

void loadingAnimation::Dots() {
  // Counting wraps at 5, so four dots are followed by an empty string.
  if (++count_ >= 5) count_ = 0;
  dots_.assign(static_cast<size_t>(count_), '.');
  if (text_) text_->text = Loading_text + dots_;
}

}  // namespace game
