#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Text;
}

namespace game {

// A waiting text with running dots: `Loading_text` followed by 1, 2, 3, 4 dots and none, one
// step every 0.3 seconds.
class loadingAnimation : public engine::Component {
 public:
  static constexpr float kStepSeconds = 0.3f;

  std::string Loading_text = "Loading";

  void Start() override;
  void Dots();
  const engine::MessageTable& Messages() const override;

 private:
  engine::Ref<engine::Text> text_;
  std::string dots_;
  int count_ = 0;
};

}  // namespace game
