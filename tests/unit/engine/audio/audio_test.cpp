/*
 * Plays clips through an AudioSource into an output that makes no sound but records what it is
 * told. Its started() list keeps each voice as it was when it began, while voices() holds the ones
 * still sounding with their present parameters. Source changes reach the voices when the world
 * runs a frame.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_output.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

using namespace engine;

namespace {

struct AudioTest : ::testing::Test {
  World world{WorldOptions::Quiet()};
  AudioSource* src = GameObject::Create("GenMenuSound")->AddComponent<AudioSource>();
  NullAudioOutput& out = *world.GetSystem<AudioSystem>().nullOutput();
};

TEST_F(AudioTest, OneShotsMuteAndTheEndOfAClip) {
  src->clip = AudioClip("menu_music", 2);
  src->Play();
  src->PlayOneShot(AudioClip("coin", 0.5f), 0.8f);
  src->volume = 0.5f;
  world.RunFrames(1);
  ASSERT_EQ(out.started().size(), 2u);
  EXPECT_EQ(out.started()[1].clip, "coin");
  // The start record keeps the volume of the call, although the source was turned down before the
  // frame.
  EXPECT_FLOAT_EQ(out.started()[1].params.volume, 0.8f);
  // Source volume times one-shot scale: 0.5 * 0.8 = 0.4.
  EXPECT_FLOAT_EQ(out.voices().at(out.started()[1].id).params.volume, 0.4f) << "the volume change reached the voice";

  src->mute = true;
  world.RunFrames(1);
  EXPECT_TRUE(src->isPlaying()) << "muted sources keep playing";
  EXPECT_EQ(out.voices().at(out.started()[0].id).params.volume, 0);

  world.RunFor(0.6);
  EXPECT_EQ(out.voices().count(out.started()[1].id), 0u) << "the one-shot ended";
  // With the earlier 0.6 s this passes the 2 s length of the clip.
  world.RunFor(1.5);
  EXPECT_FALSE(src->isPlaying());

  src->loop = true;
  src->Play();
  world.RunFor(5);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioTest, ListenerPauseHoldsEverySourceAndTimeScaleDoesNot) {
  src->clip = AudioClip("tick", 1);
  src->Play();
  world.RunFor(0.5);
  AudioListener::SetPause(true);
  EXPECT_TRUE(out.paused());
  world.RunFor(3);
  EXPECT_TRUE(src->isPlaying());
  // Half a second was played before the pause, and the 3 s spent paused add nothing.
  EXPECT_NEAR(src->time(), 0.5f, 0.03f);
  AudioListener::SetPause(false);
  world.frameTime().SetTimeScale(0);  // game time stops; sound goes on
  // Sixty frames are one second of real time, enough for the remaining half second of the clip.
  world.RunFrames(60);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, DisabledSourcesDoNotPlay) {
  LogCapture capture(world.log());
  src->clip = AudioClip("click", 0.1f);
  src->gameObject().SetActive(false);
  src->Play();
  src->PlayOneShot(AudioClip("coin", 0.5f));
  // Neither call may reach the output, not even as a voice that is stopped at once.
  EXPECT_TRUE(out.started().empty());
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "disabled audio source"));
  src->gameObject().SetActive(true);
  src->Play();
  src->gameObject().SetActive(false);  // deactivating stops it
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(out.voices().empty());
}

}  // namespace
