#include "engine/core/time.hpp"

#include "engine/core/world.hpp"

namespace engine {

float Time::time() { return static_cast<float>(World::Current().time()); }
float Time::deltaTime() { return World::Current().deltaTime(); }
float Time::unscaledTime() { return static_cast<float>(World::Current().unscaledTime()); }
float Time::unscaledDeltaTime() { return World::Current().unscaledDeltaTime(); }
float Time::realtimeSinceStartup() { return static_cast<float>(World::Current().realtimeSinceStartup()); }
float Time::fixedDeltaTime() { return World::Current().fixedDeltaTime(); }
float Time::fixedTime() { return static_cast<float>(World::Current().fixedTime()); }
float Time::timeScale() { return World::Current().timeScale(); }
void Time::SetTimeScale(float scale) { World::Current().SetTimeScale(scale); }
uint64_t Time::frameCount() { return World::Current().frameCount(); }

}  // namespace engine
