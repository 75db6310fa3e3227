/*
 * Opens an SDL playback device and mixes the active voices into its buffers on SDL's audio thread.
 * The engine's calls only edit voice records under mutex_; Mix takes the same lock, moves gains
 * and positions, and erases finished voices. Clips are made in the constructor and not changed
 * afterwards, which lets a voice point straight into clips_. Open must therefore learn the
 * device's rate before it builds the object.
 */
#include "render/sdl_audio_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/audio/sound_catalog.hpp"
#include "render/sound_synth.hpp"

namespace render {

namespace {
constexpr float kRampPerSample = 1.0f / 220;  // about 5 ms from silent to full at 44.1 kHz
}

SdlAudioOutput::SdlAudioOutput(int sampleRate) : rate_(sampleRate) {
  for (const auto& c : engine::SoundCatalog::kClips) clips_[std::string(c.name)] = SoundSynth::Make(c.name, rate_);
}

bool SdlAudioOutput::SoundDeviceLikely() {
  if (std::getenv("SDL_AUDIODRIVER")) return true;  // the user chose a driver: let SDL try it
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && (std::filesystem::exists(std::string(runtime) + "/pulse/native", ec) ||
                  std::filesystem::exists(std::string(runtime) + "/pipewire-0", ec)))
    return true;
  return std::getenv("PULSE_SERVER") != nullptr;
}

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
  // Without a sound card or sound server, SDL's ALSA probe only fills stderr with complaints.
  if (!SoundDeviceLikely()) {
    if (error) *error = "no sound card or sound server on this machine";
    return nullptr;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no audio (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;
  // The device is opened first to learn its rate; the clips are then made at that rate.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!dev) {
    if (error) *error = std::string("no audio device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_CloseAudioDevice(dev);
  auto out = std::make_shared<SdlAudioOutput>(have.freq);
  // The second open asks for the rate just learned and allows no changes, so SDL converts if it
  // must and Mix works in stereo floats at rate_.
  want.freq = have.freq;
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = out.get();
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!out->device_) {
    if (error) *error = std::string("no audio device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_) {
    // Closing the device ends the callbacks, which hold a raw pointer to this object, before its
    // members are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int bytes) {
  static_cast<SdlAudioOutput*>(self)->Mix(reinterpret_cast<float*>(stream),
                                          bytes / static_cast<int>(sizeof(float) * 2));
}

void SdlAudioOutput::StartVoice(VoiceId id, const engine::AudioClip& clip, const VoiceParams& params) {
  std::lock_guard lock(mutex_);
  auto it = clips_.find(clip.name);
  if (it == clips_.end()) {
    unknown_.insert(clip.name);
    return;
  }
  Voice v;
  v.samples = &it->second;
  v.position = std::max(0.0f, params.startTime) * rate_;
  if (v.loop && !it->second.empty()) v.position = std::fmod(v.position, static_cast<double>(it->second.size()));
  v.target = std::clamp(params.volume, 0.f, 1.f);
  v.gain = 0;
  // The lower bound keeps the position moving, so a voice that does not loop reaches its end.
  v.pitch = std::clamp(params.pitch, 0.05f, 8.f);
  v.loop = params.loop;
  // A voice already under this id is replaced and fades in from silence.
  voices_[id] = v;
}

void SdlAudioOutput::UpdateVoice(VoiceId id, const VoiceParams& params) {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.target = std::clamp(params.volume, 0.f, 1.f);
  it->second.pitch = std::clamp(params.pitch, 0.05f, 8.f);
  it->second.loop = params.loop;
}

void SdlAudioOutput::StopVoice(VoiceId id) {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(id);
  // This is only a mark: Mix fades the voice and then erases it, so activeVoices still counts it
  // meanwhile.
  if (it != voices_.end()) it->second.stopping = true;
}

void SdlAudioOutput::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

size_t SdlAudioOutput::activeVoices() {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

// reported_ outlives the call, so a name is returned once even if StartVoice meets it again later.
std::vector<std::string> SdlAudioOutput::TakeUnknownClips() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& n : unknown_)
    if (reported_.insert(n).second) out.push_back(n);
  unknown_.clear();
  return out;
}

void SdlAudioOutput::Mix(float* out, int frames) {
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    const std::vector<float>& s = *v.samples;
    const double n = static_cast<double>(s.size());
    // An empty clip ends here, before anything indexes it or takes a remainder by zero.
    bool done = n == 0;
    for (int i = 0; i < frames && !done; ++i) {
      float goal = v.stopping ? 0.0f : v.target;
      // min and max stop the ramp exactly on the goal; going from 0.5 to 0 takes about 110
      // samples.
      if (v.gain < goal) v.gain = std::min(goal, v.gain + kRampPerSample);
      else if (v.gain > goal) v.gain = std::max(goal, v.gain - kRampPerSample);
      // A voice that is merely muted keeps advancing through its clip; only a stopping one is
      // dropped at zero gain.
      if (v.stopping && v.gain <= 0) {
        done = true;
        break;
      }
      // Linear interpolation between samples (pitch changes the step).
      size_t a = static_cast<size_t>(v.position);
      // A start time beyond the clip's end is caught here, before the samples are read.
      if (a >= s.size()) {
        done = true;
        break;
      }
      double frac = v.position - static_cast<double>(a);
      // The last sample blends into the first when looping, and into itself otherwise. Position
      // 2.25 gives 0.75 of sample 2 plus 0.25 of sample 3.
      size_t b = a + 1 < s.size() ? a + 1 : (v.loop ? 0 : a);
      float x = static_cast<float>(s[a] * (1 - frac) + s[b] * frac) * v.gain;
      out[2 * i] += x;
      out[2 * i + 1] += x;
      v.position += v.pitch;
      if (v.position >= n) {
        // The remainder keeps the overshoot: in a loop of 1000 samples, 1000.5 becomes 0.5, so the
        // rhythm does not drift.
        if (v.loop) v.position = std::fmod(v.position, n);
        else done = true;
      }
    }
    it = done ? voices_.erase(it) : std::next(it);
  }
  // A soft limit instead of hard clipping when many voices sum up.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::tanh(out[i]);
}

}  // namespace render
