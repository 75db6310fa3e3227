#pragma once

#include <optional>
#include <string>

namespace engine {
class World;
}

namespace game {

// Gives `world` the local social SDK: the server's social directory under the web services'
// address, the profile's social user (a non-empty `userOverride` becomes the profile's user and
// is kept for later runs) and the remembered sign-in, both in the profile's settings folder.
// Returns an error text for a user id that cannot be one.
std::optional<std::string> SetUpSocial(engine::World& world, const std::string& userOverride);

}  // namespace game
