// STUB, to be dropped at merge: the race HUD's builder comes from the HUD's own branch
// (game/scenes/race_hud.cpp). Until then the race scene builds without a HUD.
namespace engine {
class GameObject;
}

namespace game {

void BuildRaceHud(engine::GameObject* /*canvas*/) {}

}  // namespace game
