/*
 * Forwards the static pause and volume calls to the AudioSystem of whichever world is current at
 * the time of the call, and keeps no state of its own.
 */
#include "engine/audio/audio_listener.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"

namespace engine {

bool AudioListener::pause() { return World::Current().GetSystem<AudioSystem>().paused(); }
void AudioListener::SetPause(bool paused) { World::Current().GetSystem<AudioSystem>().SetPaused(paused); }
float AudioListener::volume() { return World::Current().GetSystem<AudioSystem>().volume(); }
void AudioListener::SetVolume(float v) { World::Current().GetSystem<AudioSystem>().SetVolume(v); }

}  // namespace engine
