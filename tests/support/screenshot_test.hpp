#pragma once
// What the screenshot tests share: one Xvfb of their own for the whole suite (it outlives every
// test's world and window), a window on the test's world, and pictures written to
// <build>/screenshots/<name>.png and read back for the test to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/world.hpp"
#include "render/png_file.hpp"
#include "render/window_system.hpp"
#include "tests/support/xvfb_server.hpp"

namespace test_support {

template <class Base = ::testing::Test>
class ScreenshotTest : public Base {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new render_test::XvfbServer;
    if (!xvfb_->Start(&why_)) {
      delete xvfb_;
      xvfb_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  // Skips the test without a display; otherwise sets the base up, points DISPLAY at the suite's
  // display and makes the pictures folder. A fixture's own SetUp goes on only if !this->IsSkipped().
  void SetUp() override {
    if (!xvfb_) GTEST_SKIP() << why_;
    Base::SetUp();
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    shots_ = std::filesystem::path(GALLOPRA_TEST_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots_);
  }

  // Opens the window on `world` (a fatal failure when none opens).
  void OpenWindow(engine::World& world) {
    std::string why;
    window_ = render::WindowSystem::Attach(world, {}, &why);
    ASSERT_NE(window_, nullptr) << why;
  }

  // Runs `settleFrames` frames, draws one more into <name>.png and reads it back.
  render::Picture Capture(engine::World& world, const std::string& name, int settleFrames = 3) {
    world.RunFrames(settleFrames);
    const std::string path = (shots_ / (name + ".png")).string();
    window_->CaptureNextFrame(path);
    world.RunFrame();
    EXPECT_TRUE(window_->captured()) << window_->captureError();
    render::Picture picture;
    std::string why;
    EXPECT_TRUE(render::ReadPicture(path, picture, &why)) << why;
    return picture;
  }

  render::WindowSystem* window_ = nullptr;

 private:
  static inline render_test::XvfbServer* xvfb_ = nullptr;
  static inline std::string why_;
  std::filesystem::path shots_;
};

}  // namespace test_support
