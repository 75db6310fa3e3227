// The real program under Xvfb: `gallopra --screenshot FILE --frames N` for the start-up splash and
// for the gallery, and checks of the PNGs at places whose colour is known.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "render/gallery/gallery_scene.hpp"
#include "render/png_file.hpp"
#include "tests/support/xvfb_server.hpp"

namespace {

using render::Picture;

std::string BuildDir() { return GALLOPRA_TEST_BINARY_DIR; }

struct Rgb {
  int r, g, b;
};

// The mean colour of a 3 × 3 patch (text and sprite edges are anti-aliased).
Rgb Sample(const Picture& p, int x, int y) {
  int r = 0, g = 0, b = 0, n = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int sx = std::clamp(x + dx, 0, p.width - 1), sy = std::clamp(y + dy, 0, p.height - 1);
      const uint8_t* px = p.at(sx, sy);
      r += px[0], g += px[1], b += px[2], ++n;
    }
  return {r / n, g / n, b / n};
}

Rgb Bytes(engine::Color c) {
  return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f)};
}

testing::AssertionResult Near(const char* what, Rgb got, Rgb want, int tolerance) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << ": got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                     << want.r << ", " << want.g << ", " << want.b << ") ± " << tolerance;
}

// Share of the pixels in a box that are close to white.
double WhiteShare(const Picture& p, int x0, int y0, int x1, int y1) {
  int white = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) {
      const uint8_t* px = p.at(x, y);
      if (px[0] > 230 && px[1] > 230 && px[2] > 230) ++white;
    }
  return all ? static_cast<double>(white) / all : 0;
}

size_t DistinctColours(const Picture& p) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < p.rgba.size(); i += 4 * 7)
    seen.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
  return seen.size();
}

class Screenshot : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!xvfb_.Start(&why)) GTEST_SKIP() << why;
    dir_ = BuildDir() + "/screenshots";
    std::filesystem::create_directories(dir_);
  }

  // Runs gallopra with a throwaway profile on our display and reads the PNG it wrote.
  Picture Shoot(const std::string& name, std::vector<std::string> extra) {
    std::string file = dir_ + "/" + name + ".png";
    std::filesystem::remove(file);
    std::string home = dir_ + "/" + name + "-home";
    std::vector<std::string> argv = {BuildDir() + "/app/gallopra", "--screenshot", file, "--frames", "6",
                                     "--config-dir", home + "/config", "--log", home + "/gallopra.log"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // In a sanitizer build the program checks for leaks at exit too; what system libraries keep
    // until then is suppressed by the program itself.
    auto run = render_test::RunProgram(argv,
                                       {"DISPLAY=" + xvfb_.display(), "XDG_CACHE_HOME=" + home + "/cache",
                                        "ASAN_OPTIONS=abort_on_error=1"},
                                       90);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Picture p;
    std::string error;
    EXPECT_TRUE(render::ReadPicture(file, p, &error)) << file << ": " << error << "\n" << run.output;
    return p;
  }

  render_test::XvfbServer xvfb_;
  std::string dir_;
};

TEST_F(Screenshot, SplashShowsTheTitleAndTheLoadingIndicator) {
  // The server address points nowhere: the splash must draw whether or not the connect works.
  Picture p = Shoot("splash", {"--server", "127.0.0.1:1"});
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  EXPECT_GT(DistinctColours(p), 8u) << "blank screenshot";
  // A plain background in the corners, the same in all four.
  Rgb corner = Sample(p, 8, 8);
  for (auto [x, y] : {std::pair{1271, 8}, {8, 711}, {1271, 711}}) EXPECT_TRUE(Near("corner", Sample(p, x, y), corner, 4));
  // The title "Gallopra": large white letters across the upper middle.
  EXPECT_GT(WhiteShare(p, 340, 200, 940, 380), 0.15) << "no title text in the upper middle";
  EXPECT_LT(WhiteShare(p, 0, 0, 300, 720), 0.01) << "white where only background should be";
  // The loading indicator: something other than the background across the lower middle.
  int differing = 0;
  for (int x = 380; x < 900; x += 4) {
    Rgb c = Sample(p, x, 500);
    if (!Near("bar", c, corner, 10)) ++differing;
  }
  EXPECT_GT(differing, 60) << "no loading indicator under the title";
}

TEST_F(Screenshot, GalleryShowsEveryElementWhereItBelongs) {
  Picture p = Shoot("gallery", {"--gallery"});
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  EXPECT_GT(DistinctColours(p), 200u);
  int count = 0;
  const render::GalleryScene::Mark* marks = render::GalleryScene::Marks(&count);
  for (int i = 0; i < count; ++i) {
    const auto& m = marks[i];
    EXPECT_TRUE(Near(m.what, Sample(p, static_cast<int>(m.at.x), static_cast<int>(m.at.y)), Bytes(m.color), 24));
  }
  // Text: the title is white on the dark panel.
  EXPECT_GT(WhiteShare(p, 44, 34, 330, 78), 0.12) << "no gallery title";

  // Where 3D objects land follows from the gallery's camera: build the scene headless to ask it.
  engine::World world(engine::WorldOptions::Quiet());
  render::GalleryScene::Build();
  engine::Camera* cam = engine::Camera::current();
  ASSERT_NE(cam, nullptr);
  engine::Vector3 box = cam->WorldToScreenPoint(render::GalleryScene::RedBoxPosition(), 1280, 720);
  Rgb red = Sample(p, static_cast<int>(box.x), static_cast<int>(box.y));
  EXPECT_TRUE(red.r > 120 && red.g < 80 && red.b < 80) << "red box centre (" << box.x << ", " << box.y << ") is ("
                                                       << red.r << ", " << red.g << ", " << red.b << ")";
  // The box under an inactive parent is not drawn: the sky shows where it would be.
  engine::Vector3 hidden = cam->WorldToScreenPoint(render::GalleryScene::HiddenBoxPosition(), 1280, 720);
  EXPECT_TRUE(Near("hidden box", Sample(p, static_cast<int>(hidden.x), static_cast<int>(hidden.y)),
                   Bytes(cam->backgroundColor), 10));
}

// Without any display the game still runs, headless, and says so; a screenshot still works (SDL
// draws off screen).
TEST(NoDisplay, PlayRunsHeadlessWithAClearMessageAndScreenshotsStillWork) {
  std::string home = BuildDir() + "/screenshots/nodisplay-home";
  std::vector<std::string> common = {"--frames", "3", "--config-dir", home + "/config", "--log", home + "/log",
                                     "--server", "127.0.0.1:1"};
  std::vector<std::string> env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"};
  std::vector<std::string> play = {BuildDir() + "/app/gallopra"};
  play.insert(play.end(), common.begin(), common.end());
  auto run = render_test::RunProgram(play, env, 60);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("no display available; running headless"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("stopped after 3 frames"), std::string::npos) << run.output;

  std::string file = BuildDir() + "/screenshots/nodisplay-gallery.png";
  std::filesystem::remove(file);
  std::vector<std::string> shot = {BuildDir() + "/app/gallopra", "--gallery", "--screenshot", file};
  shot.insert(shot.end(), common.begin(), common.end());
  run = render_test::RunProgram(shot, env, 60);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  Picture p;
  std::string error;
  ASSERT_TRUE(render::ReadPicture(file, p, &error)) << error << "\n" << run.output;
  EXPECT_GT(DistinctColours(p), 200u);
}

}  // namespace
