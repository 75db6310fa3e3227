#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_output.hpp"

namespace render {

// Plays the engine's voices through SDL audio: the clips come from SoundSynth (made once at start),
// a software mixer sums the voices in SDL's audio thread. Changes of volume ramp over a few
// milliseconds so that muting never clicks; the global pause holds every voice where it is.
class SdlAudioOutput : public engine::AudioOutput {
 public:
  // Opens the default audio device; nullptr with a reason when there is none.
  static std::shared_ptr<SdlAudioOutput> Open(std::string* error);
  // Whether this machine has a sound card or a sound server to open.
  static bool SoundDeviceLikely();
  // Without a device: the same mixer, driven by Mix() (for tests).
  explicit SdlAudioOutput(int sampleRate);
  ~SdlAudioOutput() override;

  void StartVoice(VoiceId id, const engine::AudioClip& clip, const VoiceParams& params) override;
  void UpdateVoice(VoiceId id, const VoiceParams& params) override;
  void StopVoice(VoiceId id) override;
  void SetPaused(bool paused) override;

  // Mixes `frames` stereo frames (interleaved float) into `out`; what the audio thread calls.
  void Mix(float* out, int frames);
  int sampleRate() const { return rate_; }
  size_t activeVoices();
  // Clip names that were asked for but are not ours (each logged once by the caller).
  std::vector<std::string> TakeUnknownClips();

 private:
  struct Voice {
    const std::vector<float>* samples = nullptr;
    double position = 0;  // in samples
    float gain = 0;       // current, ramps towards target
    float target = 0;
    float pitch = 1;
    bool loop = false;
    bool stopping = false;  // ramps to 0, then goes
  };
  static void Callback(void* self, uint8_t* stream, int bytes);

  int rate_;
  uint32_t device_ = 0;
  std::map<std::string, std::vector<float>> clips_;
  std::mutex mutex_;
  std::map<VoiceId, Voice> voices_;
  bool paused_ = false;
  std::set<std::string> unknown_, reported_;
};

}  // namespace render
