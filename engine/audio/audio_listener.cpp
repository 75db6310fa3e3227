#include "engine/audio/audio_listener.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"

namespace engine {

bool AudioListener::pause() { return World::Current().Service<AudioSystem>().paused(); }
void AudioListener::SetPause(bool paused) { World::Current().Service<AudioSystem>().SetPaused(paused); }
float AudioListener::volume() { return World::Current().Service<AudioSystem>().volume(); }
void AudioListener::SetVolume(float v) { World::Current().Service<AudioSystem>().SetVolume(v); }

}  // namespace engine
