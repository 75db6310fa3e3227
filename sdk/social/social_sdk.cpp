/*
 * Keeps a social SDK in a slot of the world, filled with a local one on first use unless Install()
 * came earlier.
 */
#include "sdk/social/social_sdk.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "sdk/social/local_social_sdk.hpp"

namespace sdk::social {

namespace {
struct Installed {
  std::unique_ptr<SocialSdk> sdk;
};
}  // namespace

SocialSdk& SocialSdk::Current() {
  engine::World& world = engine::World::Current();
  auto& slot = world.Static<Installed>();
  if (!slot.sdk) slot.sdk = std::make_unique<LocalSocialSdk>(LocalSocialSdk::Config{}, world.mainThreadQueue());
  return *slot.sdk;
}

void SocialSdk::Install(engine::World& world, std::unique_ptr<SocialSdk> sdk) {
  // Assigning destroys the SDK held before, so references taken from Current() end here.
  world.Static<Installed>().sdk = std::move(sdk);
}

}  // namespace sdk::social
