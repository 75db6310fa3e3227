// The social stand-in's stored sign-in: a session file it cannot use starts signed out, whatever
// the file holds, instead of stopping the game at start-up.
#include <gtest/gtest.h>

#include <string>

#include "base/file_io.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "sdk/social/local_social_sdk.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using sdk::social::LocalSocialSdk;

// A session counts when the file holds an object whose user_id and access_token are both strings
// and whose user_id equals the configured one. Each refused case breaks at least one of these
// conditions.
TEST(LocalSocialSdkSession, SignsInFromAUsableFileAndStartsSignedOutOtherwise) {
  engine::World world(engine::WorldOptions::Quiet());
  test_support::TempDir dir("social-session");
  struct Case {
    const char* file;
    bool signedIn;
  } cases[] = {
      {R"({"user_id":"rider.7","access_token":"t0k3n"})", true},
      {R"({"user_id":"someone.else","access_token":"t0k3n"})", false},
      {R"({"user_id":"rider.7"})", false},
      {R"({"user_id":7,"access_token":"t0k3n"})", false},
      {R"({"user_id":"rider.7","access_token":["t0k3n"]})", false},
      {R"({"user_id":null,"access_token":{}})", false},
      {R"(["rider.7"])", false},
      {"{", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = (dir / "session.json").string();
    // The write's result is false on success. Every round replaces the same file, so the new text
    // must be in place before the SDK is built.
    ASSERT_FALSE(base::WriteFileAtomically(file, c.file, 0600));
    LocalSocialSdk::Config config;
    config.userId = "rider.7";
    config.sessionFile = file;
    // Declared before social so that it is destroyed after it.
    engine::MainThreadQueue queue;
    LocalSocialSdk social(config, queue);
    EXPECT_EQ(social.IsLoggedIn(), c.signedIn);
    EXPECT_EQ(social.UserId(), c.signedIn ? "rider.7" : "");
  }
}

}  // namespace
