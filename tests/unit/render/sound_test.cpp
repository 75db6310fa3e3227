// The synthesised clips and the software mixer behind the SDL output (no audio device needed).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/sound_catalog.hpp"
#include "render/sdl_audio_output.hpp"
#include "render/sound_synth.hpp"

namespace {

constexpr int kRate = 22050;

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float m = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) m = std::max(m, std::fabs(s[i]));
  return m;
}

TEST(SoundSynth, EveryCatalogueClipIsAudibleWithinRangeAndExactlyAsLongAsListed) {
  for (const auto& c : engine::SoundCatalog::kClips) {
    std::string name(c.name);
    std::vector<float> s = render::SoundSynth::Make(c.name, kRate);
    // The engine ends a one-shot after the listed length: a longer sound would be cut off.
    EXPECT_EQ(s.size(), static_cast<size_t>(c.seconds * kRate)) << name;
    EXPECT_GT(Peak(s), 0.3f) << name << " is (nearly) silent";
    EXPECT_LE(Peak(s), 1.0f) << name << " clips";
    for (float v : s) ASSERT_FALSE(std::isnan(v)) << name;
    // Looping clips must not jump at the seam: the end runs into the start.
    if (c.loops) {
      EXPECT_LT(std::fabs(s.back() - s.front()), 0.2f) << name;
    }
  }
  EXPECT_TRUE(render::SoundSynth::Make("no such clip", kRate).empty());
  EXPECT_FLOAT_EQ(engine::SoundCatalog::Clip("fanfare").length, 2.0f);
}

class Mixer : public testing::Test {
 protected:
  render::SdlAudioOutput out_{kRate};
  std::vector<float> buf_;
  // Mixes `seconds` of sound and returns the left channel.
  std::vector<float> Run(double seconds) {
    int frames = static_cast<int>(seconds * kRate);
    buf_.assign(static_cast<size_t>(frames) * 2, 0);
    out_.Mix(buf_.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[static_cast<size_t>(i)] = buf_[static_cast<size_t>(i) * 2];
    return left;
  }
  static engine::AudioOutput::VoiceParams Params(float volume, bool loop) {
    engine::AudioOutput::VoiceParams p;
    p.volume = volume;
    p.loop = loop;
    return p;
  }
};

TEST_F(Mixer, OneShotPlaysOnceAndEnds) {
  out_.StartVoice(1, {"click", 0.06f}, Params(1, false));
  EXPECT_GT(Peak(Run(0.06)), 0.05f);
  Run(0.05);
  EXPECT_EQ(out_.activeVoices(), 0u);
  EXPECT_EQ(Peak(Run(0.1)), 0.0f);
}

TEST_F(Mixer, LoopKeepsPlayingAndMuteFadesWithoutAJump) {
  out_.StartVoice(7, {"menu_music", 10}, Params(1, true));
  Run(engine::SoundCatalog::Clip("menu_music").length + 0.5);  // past the end of the clip
  EXPECT_EQ(out_.activeVoices(), 1u);
  EXPECT_GT(Peak(Run(0.5)), 0.05f);
  // Muting (volume 0) ramps down within a few milliseconds: no step bigger than the ramp allows.
  out_.UpdateVoice(7, Params(0, true));
  std::vector<float> fade = Run(0.05);
  EXPECT_EQ(Peak(fade, fade.size() - 100), 0.0f);
  EXPECT_LT(std::fabs(fade[0]), 0.9f);
  EXPECT_EQ(out_.activeVoices(), 1u) << "muted, not stopped: it keeps its place";
}

TEST_F(Mixer, PauseHoldsEveryVoiceWhereItIs) {
  out_.StartVoice(3, {"fanfare", 2}, Params(1, false));
  Run(1.0);
  out_.SetPaused(true);
  EXPECT_EQ(Peak(Run(5.0)), 0.0f);
  EXPECT_EQ(out_.activeVoices(), 1u) << "a pause longer than the clip must not end it";
  out_.SetPaused(false);
  EXPECT_GT(Peak(Run(0.5)), 0.01f) << "resumes where it was";
  Run(1.0);
  EXPECT_EQ(out_.activeVoices(), 0u);
}

TEST_F(Mixer, UnknownClipsAreSilentAndReportedOnce) {
  out_.StartVoice(1, {"trumpet", 1}, Params(1, false));
  out_.StartVoice(2, {"trumpet", 1}, Params(1, false));
  EXPECT_EQ(Peak(Run(0.1)), 0.0f);
  EXPECT_EQ(out_.TakeUnknownClips(), std::vector<std::string>{"trumpet"});
  out_.StartVoice(3, {"trumpet", 1}, Params(1, false));
  EXPECT_TRUE(out_.TakeUnknownClips().empty());
}

}  // namespace
