#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The daily reward: the check (`sdate`) on the main menu controller's object, whose components
// get the reward's "AddCash", and the reward popup "dcoins" over the rest of `canvas` (inactive
// until a reward is due).
void BuildDailyReward(engine::GameObject& menuControllerObject, engine::GameObject& canvas);

}  // namespace game
