/*
 * Prepares a world for play by checking all overrides on a copy of its settings, and storing them
 * and registering the scenes only when none has failed.
 */
#include "game/core/client_setup.hpp"

#include <fstream>

#include "engine/core/world.hpp"
#include "engine/platform/resources.hpp"
#include "game/core/build_settings.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

std::optional<std::string> SetUpClient(engine::World& world, const ClientOverrides& overrides) {
  // BuildSettings::Current() works on the current world, so this one must be current first.
  engine::World::Scope scope(world);
  BuildSettings updated = BuildSettings::Current();
  if (!overrides.server.empty())
    if (auto error = updated.ApplyServerOverride(overrides.server)) return error;
  if (!overrides.web.empty())
    if (auto error = updated.ApplyWebOverride(overrides.web)) return error;
  if (!overrides.pushPort.empty())
    if (auto error = updated.ApplyPushPortOverride(overrides.pushPort)) return error;
  if (!overrides.publicKey.empty()) {
    // Opened only to see that it can be read. This is the last check, so no error can follow the
    // resource override below.
    if (!std::ifstream(overrides.publicKey)) return "--public-key: cannot read \"" + overrides.publicKey + "\"";
    world.resources().Override("PublicKey", overrides.publicKey);
  }
  BuildSettings::Current() = std::move(updated);
  RegisterScenes(world);
  return std::nullopt;
}

}  // namespace game
