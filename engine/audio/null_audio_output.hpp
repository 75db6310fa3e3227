#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_output.hpp"

namespace engine {

// The headless output: plays nothing, remembers what would be heard (for tests).
class NullAudioOutput : public AudioOutput {
 public:
  struct Started {
    VoiceId id;
    std::string clip;
    VoiceParams params;
  };

  void StartVoice(VoiceId id, const AudioClip& clip, const VoiceParams& params) override;
  void UpdateVoice(VoiceId id, const VoiceParams& params) override;
  void StopVoice(VoiceId id) override;
  void SetPaused(bool paused) override { paused_ = paused; }

  const std::vector<Started>& started() const { return started_; }
  // Voices playing now with their current parameters.
  const std::map<VoiceId, Started>& voices() const { return voices_; }
  bool paused() const { return paused_; }
  // How many voices of this clip were started.
  int StartCount(const std::string& clip) const;
  void Clear() { started_.clear(); }

 private:
  std::vector<Started> started_;
  std::map<VoiceId, Started> voices_;
  bool paused_ = false;
};

}  // namespace engine
