#pragma once

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Text;
}

namespace game {

// The banner that tells of a new friendship for five seconds; the result board hears of it too.
class AcceptReqStatus : public engine::Component {
 public:
  static constexpr float kShown = 5;

  engine::Ref<engine::Text> name;
  engine::Ref<engine::GameObject> showReqObj, hideReqObj;

  static engine::Event<const std::string&>& onNowFriend();  // the new friend's Id

  // x: the friend info string's pieces (Id, Name, Type).
  void ShowAcceptStatus(const std::vector<std::string>& x);

 private:
  engine::Routine HideLater();
  engine::RoutineId hiding_{};
};

}  // namespace game
