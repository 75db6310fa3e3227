/*
 * Records voice calls instead of playing them: a log of starts that only Clear empties, and a map
 * of current voices that updates and stops change.
 */
#include "engine/audio/null_audio_output.hpp"

namespace engine {

void NullAudioOutput::StartVoice(VoiceId id, const AudioClip& clip, const VoiceParams& params) {
  started_.push_back({id, clip.name, params});
  voices_[id] = {id, clip.name, params};
}

void NullAudioOutput::UpdateVoice(VoiceId id, const VoiceParams& params) {
  // An id that was never started or has already stopped is ignored, not inserted.
  if (auto it = voices_.find(id); it != voices_.end()) it->second.params = params;
}

void NullAudioOutput::StopVoice(VoiceId id) { voices_.erase(id); }

int NullAudioOutput::StartCount(const std::string& clip) const {
  int n = 0;
  for (auto& s : started_) n += s.clip == clip;
  return n;
}

}  // namespace engine
