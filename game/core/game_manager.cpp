/*
 * Keeps the shared GameManager record in the current world's static storage.
 */
#include "game/core/game_manager.hpp"

#include "engine/core/world.hpp"

namespace game {

GameManager& GameManager::Instance() { return engine::World::Current().Static<GameManager>(); }

}  // namespace game
