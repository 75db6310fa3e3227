/*
 * Checks the application-wide calls: opening addresses, pause and quit notices, device settings
 * and screen captures. They are static and take no world, so each test makes a World before using
 * them. Handlers and capture sources are swapped in to observe what would otherwise go to the
 * platform.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/screen_capture.hpp"

using namespace engine;

namespace {

TEST(ApplicationTest, OpenUrlRecordsEveryRequestAndHandsOnlyWebAndMailAddresses) {
  World world(WorldOptions::Quiet());
  std::vector<std::string> handed;
  Application::SetUrlHandler([&](const std::string& u) { handed.push_back(u); });
  // Only the first two are handed on. The last three resemble web addresses but start with a dash,
  // contain a newline or lack the two slashes; like the other refused ones they still count as
  // opened requests.
  const char* urls[] = {"https://example.org/page",  "mailto:team@example.org",
                        "market://details?id=com.x", "file:///etc/passwd",
                        "javascript:alert(1)",       "-n https://x",
                        "http://x/\nnext",           "http:relative"};
  for (const char* u : urls) Application::OpenURL(u);
  EXPECT_EQ(Application::openedURLs().size(), std::size(urls));
  EXPECT_EQ(handed, (std::vector<std::string>{"https://example.org/page", "mailto:team@example.org"}));
}

TEST(ApplicationTest, QuitPauseReachabilityAndCapture) {
  struct Listener : Component {
    std::vector<std::string> heard;
    void OnApplicationPause(bool p) override { heard.push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { heard.push_back("quit"); }
  };
  World world(WorldOptions::Quiet());
  auto* l = GameObject::Create("l")->AddComponent<Listener>();
  world.RunFrames(1);
  Application::NotifyPause(true);
  // A notice is passed on only when the state changes, so pause, pause, resume is heard as two
  // calls.
  Application::NotifyPause(true);  // no news: no second call
  Application::NotifyPause(false);
  Application::Quit();
  world.RunFrames(1);
  EXPECT_TRUE(world.hasQuit());
  EXPECT_EQ(l->heard, (std::vector<std::string>{"pause", "resume", "quit"}));

  // The first world has quit, so the remaining checks get a fresh one.
  World other(WorldOptions::Quiet());
  Application::SetInternetReachabilityOverride(NetworkReachability::NotReachable);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  Application::SetSleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::NeverSleep);

  // Without a capture source the screenshot is still a texture of 1280 by 720, not null.
  auto blank = Application::CaptureScreenshot();
  EXPECT_EQ(blank->width(), 1280);
  EXPECT_EQ(blank->height(), 720);
  struct Frame : ScreenCaptureSource {
    TexturePtr CaptureFrame() override { return std::make_shared<Texture>(2, 2, Color::green()); }
  };
  Application::SetScreenCaptureSource(std::make_shared<Frame>());
  EXPECT_EQ(Application::CaptureScreenshot()->GetPixel(1, 1), Color::green());
}

}  // namespace
