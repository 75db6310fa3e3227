#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/routine.hpp"

namespace game {

// Hands the host duties over when the host leaves: the member the server names takes over, and
// before the start it restarts the start sequence. Also leaves the room when the application is
// really suspended (a minimised desktop window keeps racing).
class MasterSwitch : public engine::Component {
 public:
  bool isMaster = false;

  void onMasterChange(uint32_t NewHostId);

  void Start() override;
  void OnDestroy() override { masterChange_.Unsubscribe(); }
  void OnApplicationPause(bool paused) override;

 private:
  engine::Routine MasterNow();
  engine::Subscription masterChange_;
};

}  // namespace game
