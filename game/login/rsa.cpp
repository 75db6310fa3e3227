/*
 * Reads the key text when a component wakes, tests that it parses, and keeps it in the world's
 * shared statics, from which the static Encrypt takes it. An Rsa component therefore has to wake
 * before the first encryption; until a key is stored, Encrypt throws.
 */
#include "game/login/rsa.hpp"

#include "crypto/crypto_error.hpp"
#include "crypto/rsa.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/resources.hpp"

namespace game {

namespace {
struct Statics {
  std::optional<std::string> Key;
};
}  // namespace

const std::optional<std::string>& Rsa::Key() { return engine::World::Current().Static<Statics>().Key; }

std::vector<uint8_t> Rsa::Encrypt(std::span<const uint8_t> input) {
  const auto& key = Key();
  if (!key) throw crypto::CryptoError("Failed to load key: no public key has been loaded (resource \"PublicKey\")");
  return crypto::Rsa::Encrypt(input, *key);
}

void Rsa::Awake() {
  auto& world = engine::World::Current();
  auto text = world.resources().LoadText("PublicKey");
  if (!text) {
    world.log().Error(
        "Failed to load key: the text resource \"PublicKey\" is missing (PublicKey.xml in the assets folder \"" +
        world.resources().folder() + "\") - Rsa.Awake");
    return;
  }
  // Checking the key here keeps the sign-in buttons disabled for a key that could never encrypt.
  try {
    (void)crypto::Rsa::FromXml(*text);
  } catch (const crypto::CryptoError& e) {
    world.log().Error(std::string(e.what()) + " - Rsa.Awake");
    return;
  }
  // Reached only with text that parsed, so a failed later load leaves an earlier key in force.
  world.Static<Statics>().Key = std::move(*text);
}

}  // namespace game
