#pragma once

#include "engine/core/component.hpp"

namespace game {

// Scene changes for buttons: any build index, or back to the start-up scene (which rebuilds the
// connection object when it is gone).
class ChangeScene : public engine::Component {
 public:
  void LoadSceneIndex(int index);
  void LoadStartScene();

  const engine::MessageTable& Messages() const override;
};

}  // namespace game
