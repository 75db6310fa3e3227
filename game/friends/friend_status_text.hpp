#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Text;
}

namespace game {

// Keeps a text on the count of friends: "n of m online" (nothing while the player has none), or in
// the short form `prefix` followed by " n/m".
class FriendStatusText : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  std::string prefix;
  bool shortForm = false;

  static std::string Describe(const std::string& prefix, bool shortForm);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Refresh();
  engine::Subscription status_;
};

}  // namespace game
