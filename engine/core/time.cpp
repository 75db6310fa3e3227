/*
 * Forwards each static call to the world current on this thread, so one must be current first. The
 * clock answers realtimeSinceStartup and FrameTime the rest. Absolute times are narrowed to float
 * and grow coarser with age: near 100000 s the steps are about 0.008 s.
 */
#include "engine/core/time.hpp"

#include "engine/core/world.hpp"

namespace engine {

float Time::time() { return static_cast<float>(World::Current().frameTime().time()); }
float Time::deltaTime() { return World::Current().frameTime().deltaTime(); }
float Time::unscaledTime() { return static_cast<float>(World::Current().frameTime().unscaledTime()); }
float Time::unscaledDeltaTime() { return World::Current().frameTime().unscaledDeltaTime(); }
float Time::realtimeSinceStartup() { return static_cast<float>(World::Current().clock().Now()); }
float Time::fixedDeltaTime() { return World::Current().frameTime().fixedDeltaTime(); }
float Time::fixedTime() { return static_cast<float>(World::Current().frameTime().fixedTime()); }
float Time::timeScale() { return World::Current().frameTime().timeScale(); }
void Time::SetTimeScale(float scale) { World::Current().frameTime().SetTimeScale(scale); }
uint64_t Time::frameCount() { return World::Current().frameTime().frameCount(); }

}  // namespace engine
