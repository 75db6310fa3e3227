// The window in this process under our own Xvfb: window events become engine input, the UI state
// shows in what is drawn, the pointer and the picture agree in a letterboxed window, the camera
// with the highest depth draws, closing quits, and screen captures read the frame back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_driver.hpp"
#include "render/gallery/gallery_scene.hpp"
#include "render/window_system.hpp"
#include "tests/support/xvfb_server.hpp"

namespace {

using engine::Color;
using engine::GameObject;

struct Rgb {
  int r, g, b;
};

// Clamps the point into the picture, so a probe past an edge reads the nearest edge pixel instead
// of memory outside the buffer. The picture must be at least one pixel wide and high, since
// std::clamp needs an upper bound no lower than 0.
Rgb PixelAt(const render::Picture& p, int x, int y) {
  const uint8_t* px = p.at(std::clamp(x, 0, p.width - 1), std::clamp(y, 0, p.height - 1));
  return {px[0], px[1], px[2]};
}

// Scales the 0 to 1 channels of c to bytes, dropping the fraction (0.90 becomes 229), and lets
// each channel differ by the tolerance, so rounding while drawing does not fail a test.
bool Near(Rgb a, Color c, int tolerance = 12) {
  return std::abs(a.r - static_cast<int>(c.r * 255)) <= tolerance &&
         std::abs(a.g - static_cast<int>(c.g * 255)) <= tolerance &&
         std::abs(a.b - static_cast<int>(c.b * 255)) <= tolerance;
}

std::string Show(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Records OnApplicationQuit and OnApplicationPause.
struct QuitProbe : engine::Component {
  // Both point at the test's own variables. heard must be set before the world quits because it is
  // written without a check, while pauses may stay null.
  bool* heard = nullptr;
  std::vector<bool>* pauses = nullptr;
  void OnApplicationQuit() override { *heard = true; }
  void OnApplicationPause(bool paused) override {
    if (pauses) pauses->push_back(paused);
  }
};

class WindowTest : public testing::Test {
 protected:
  // The order matters: DISPLAY must name the running server before Attach opens a window, because
  // SDL looks there for its display. A server that will not start skips the test, but a window
  // that cannot be made fails it.
  void SetUp() override {
    std::string why;
    if (!xvfb_.Start(&why)) GTEST_SKIP() << why;
    setenv("DISPLAY", xvfb_.display().c_str(), 1);
    world_ = std::make_unique<engine::World>(engine::WorldOptions::Quiet());
    window_ = render::WindowSystem::Attach(*world_, {}, &why);
    ASSERT_NE(window_, nullptr) << why;
  }
  // Drops the world while xvfb_ is still running, so that its teardown can still reach the X
  // server. After a skipped SetUp world_ is null and the reset does nothing.
  void TearDown() override { world_.reset(); }

  // Runs a whole engine frame, so events pushed beforehand take effect, then reads the view back.
  // Pixels count from the view's corner, not the window's, which matters once there are bars
  // around it.
  render::Picture Frame() {
    world_->RunFrame();
    return window_->renderer().ReadView();
  }
  // Window events as SDL would deliver them.
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }

  render_test::XvfbServer xvfb_;
  std::unique_ptr<engine::World> world_;
  render::WindowSystem* window_ = nullptr;
};

TEST_F(WindowTest, HoveringAButtonDrawsItsHighlightedLook) {
  render::GalleryScene::Build();
  engine::UiDriver ui(*world_);
  auto centre = ui.ScreenCenterOf("ButtonNormal");
  ASSERT_TRUE(centre);
  // Left of the label, inside the button face.
  int x = static_cast<int>(centre->x) - 50, y = static_cast<int>(centre->y);
  // Sampled before any motion event is pushed, so this is the normal look. The second sample uses
  // the same pixel, leaving the tint as the difference to measure.
  Rgb before = PixelAt(Frame(), x, y);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = static_cast<int>(centre->x);
  move.motion.y = static_cast<int>(centre->y);
  Push(move);
  Rgb after = PixelAt(Frame(), x, y);
  // The gallery's highlight tint is (1, 0.95, 0.6): the blue face loses blue, keeps red.
  EXPECT_LT(after.b, before.b - 40) << Show(before) << " → " << Show(after);
  EXPECT_NEAR(after.r, before.r, 6);
}

TEST_F(WindowTest, LetterboxedWindowDrawsWhereThePointerHits) {
  render::GalleryScene::Build();
  SDL_SetWindowSize(window_->window().sdl(), 900, 900);
  // The X server applies the new size in its own time, and SDL learns of it through events, hence
  // the pumping. The wait ends after 20 turns of 20 ms, about 0.4 seconds.
  for (int i = 0; i < 20 && window_->window().drawableHeight() != 900; ++i) SDL_Delay(20), SDL_PumpEvents();
  ASSERT_EQ(window_->window().drawableHeight(), 900);
  world_->RunFrame();  // the GL back buffer takes the new size at the swap
  render::Picture p = Frame();
  const auto& view = window_->renderer().view();
  EXPECT_EQ(view.width, 900);
  // A 16:9 picture 900 wide is 506.25 high, cut to 506. The 394 rows left over are split into two
  // bars of 197.
  EXPECT_EQ(view.height, 506);
  EXPECT_EQ(view.y, (900 - 506) / 2);
  // The pointer at the red circle's centre hits the circle, and the circle is drawn there.
  engine::UiDriver ui(*world_);
  auto centre = ui.ScreenCenterOf("circle");
  ASSERT_TRUE(centre);
  engine::Graphic* hit = world_->GetSystem<engine::UiSystem>().RaycastAtScreen(*centre);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->gameObject().name(), "circle");
  // The centre is in window pixels but the picture holds the view alone, so the bar's 197 rows are
  // taken off y before sampling.
  Rgb drawn = PixelAt(p, static_cast<int>(centre->x) - view.x, static_cast<int>(centre->y) - view.y);
  EXPECT_TRUE(Near(drawn, {0.90f, 0.20f, 0.20f})) << Show(drawn);
}

TEST_F(WindowTest, TheEnabledCameraWithTheHighestDepthDraws) {
  auto camera = [](const char* name, float depth, Color bg) {
    auto* c = GameObject::Create(name)->AddComponent<engine::Camera>();
    c->depth = depth;
    c->backgroundColor = bg;
    return c;
  };
  camera("Main", 0, {0.8f, 0.1f, 0.1f});
  auto* front = camera("Front", 1, {0.1f, 0.1f, 0.8f});
  EXPECT_TRUE(Near(PixelAt(Frame(), 10, 10), {0.1f, 0.1f, 0.8f}));
  front->SetEnabled(false);
  EXPECT_TRUE(Near(PixelAt(Frame(), 10, 10), {0.8f, 0.1f, 0.1f}));
  // Enabled and active are separate switches. The object goes inactive before its camera is
  // enabled again, so Front must not return and Main keeps drawing.
  front->gameObject().SetActive(false);
  front->SetEnabled(true);
  EXPECT_TRUE(Near(PixelAt(Frame(), 10, 10), {0.8f, 0.1f, 0.1f})) << "a camera on an inactive object draws nothing";
}

TEST_F(WindowTest, WindowEventsBecomeThisFramesInput) {
  render::GalleryScene::Build();
  auto* field = engine::UiDriver::FindObject(*world_, "FieldFocused")->GetComponent<engine::InputField>();
  ASSERT_TRUE(field->isFocused());
  world_->RunFrames(3);  // the X server's own first pointer events come and go
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "Hé");
  Push(text);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Push(key);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 700, move.motion.y = 300;
  Push(move);
  // Text, key and motion are all waiting in SDL's queue by now, and this one frame must deliver
  // all three.
  world_->RunFrame();
  auto& input = world_->GetSystem<engine::InputSystem>();
  EXPECT_EQ(field->text(), "Hé");
  EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::Escape)) << "Escape is the back key";
  move.motion.x = 760;
  Push(move);
  world_->RunFrame();
  // The pointer went from 700 to 760, and the axis reports a tenth of the distance in pixels.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 6.0f) << "60 pixels to the right";
  // F11 belongs to the window: it toggles fullscreen and is not game input.
  key.key.keysym.sym = SDLK_F11;
  Push(key);
  world_->RunFrame();
  EXPECT_TRUE(window_->window().fullscreen());
  EXPECT_FALSE(input.GetKeyDown(engine::KeyCode::F11));
}

TEST_F(WindowTest, MinimisingPausesAndClosingQuitsThroughTheEngine) {
  bool heard = false;
  std::vector<bool> pauses;
  auto* probe = GameObject::Create("Probe")->AddComponent<QuitProbe>();
  probe->heard = &heard;
  probe->pauses = &pauses;
  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  // A window event names its window by id, so it has to carry the id of the window under test.
  w.window.windowID = SDL_GetWindowID(window_->window().sdl());
  w.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Push(w);
  Push(w);  // said twice, heard once
  // Run before the restore is pushed, so that the pause reaches the probe in a frame of its own.
  world_->RunFrame();
  w.window.event = SDL_WINDOWEVENT_RESTORED;
  Push(w);
  world_->RunFrame();
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // Three frames leave room for the quit to go through. The test does not pin the frame, just that
  // the world has quit and the component was told.
  world_->RunFrames(3);
  EXPECT_TRUE(world_->hasQuit());
  EXPECT_TRUE(heard);
}

TEST_F(WindowTest, ScreenCaptureReadsTheFrameAsItStands) {
  auto* cam = GameObject::Create("Cam")->AddComponent<engine::Camera>();
  cam->backgroundColor = {0.2f, 0.6f, 0.3f};
  world_->RunFrame();
  // CaptureScreenshot takes no world as an argument, so the scope makes world_ the current one for
  // the call.
  engine::World::Scope scope(*world_);
  engine::TexturePtr shot = engine::Application::CaptureScreenshot();
  ASSERT_EQ(shot->width(), 1280);
  ASSERT_EQ(shot->height(), 720);
  // The scene holds nothing but the background colour, so the middle pixel can stand for the whole
  // picture.
  Color c = shot->GetPixel(640, 360);
  EXPECT_NEAR(c.r, 0.2f, 0.02f);
  EXPECT_NEAR(c.g, 0.6f, 0.02f);
  EXPECT_NEAR(c.b, 0.3f, 0.02f);
}

TEST_F(WindowTest, SteadyTextIsLaidOutOnce) {
  render::GalleryScene::Build();
  world_->RunFrames(3);
  auto& text = window_->renderer().text();
  // Counted after three frames, when the gallery's texts have already been rendered once and later
  // frames can reuse them.
  uint64_t renders = text.renders();
  world_->RunFrames(3);
  EXPECT_EQ(text.renders(), renders) << "an unchanged screen must not render glyphs again";
  engine::UiDriver::FindObject(*world_, "SliderValue")->GetComponent<engine::Text>()->text = "0.70";
  world_->RunFrames(2);
  // Exactly one more over two frames: the changed text is rendered once and then reused, and no
  // other text is rendered along with it.
  EXPECT_EQ(text.renders(), renders + 1);
}

TEST_F(WindowTest, LongTextInAFieldStaysInsideItAndScrollsToTheCaret) {
  render::GalleryScene::Build();
  engine::UiDriver ui(*world_);
  auto* field = engine::UiDriver::FindObject(*world_, "FieldName")->GetComponent<engine::InputField>();
  engine::Rect r = field->GetComponent<engine::Graphic>()->rect();  // canvas units = pixels at 1280 × 720
  int y = static_cast<int>(r.center().y);
  // Counts dark pixels, judged by red below 90, in columns from up to but not including to, over
  // the 13 rows around the field's middle.
  auto darkIn = [&](const render::Picture& p, int from, int to) {
    int dark = 0;
    for (int x = from; x < to; ++x)
      for (int dy = -6; dy <= 6; ++dy) dark += PixelAt(p, x, y + dy).r < 90;
    return dark;
  };
  render::Picture before = Frame();
  // This strip just right of the field may hold dark pixels already, so the later count is
  // compared with this one and not with zero.
  int outsideBefore = darkIn(before, static_cast<int>(r.xMax()) + 2, static_cast<int>(r.xMax()) + 12);
  field->ActivateInputField();
  field->SetText("The quick brown fox jumps over the lazy dog");
  // The text has 43 characters, so 1000 lies far past its end. The last check relies on the caret
  // ending up behind the final letter.
  field->SetCaretPosition(1000);
  world_->RunFrame();
  render::Picture after = Frame();
  EXPECT_EQ(darkIn(after, static_cast<int>(r.xMax()) + 2, static_cast<int>(r.xMax()) + 12), outsideBefore)
      << "text spilled out of the field";
  // The strip covers 26 columns by 13 rows just inside the right edge. A field still showing the
  // start of a short text, or nothing, would leave it empty.
  EXPECT_GT(darkIn(after, static_cast<int>(r.xMax()) - 40, static_cast<int>(r.xMax()) - 14), 10)
      << "the end of the text, where the caret is, is not in view";
}

TEST_F(WindowTest, SpritesNotOfOursComeFromPictureFilesInTheAssetsFolder) {
  // The process id in the name keeps test processes running side by side from writing to, or
  // removing, each other's folder.
  std::string assets = std::string(GALLOPRA_TEST_BINARY_DIR) + "/screenshots/assets-" + std::to_string(getpid());
  std::filesystem::create_directories(assets + "/sprites");
  render::Picture green;
  green.width = green.height = 8;
  green.rgba.clear();
  for (int i = 0; i < 64; ++i) green.rgba.insert(green.rgba.end(), {40, 200, 60, 255});
  std::string error;
  ASSERT_TRUE(render::WritePng(assets + "/sprites/badge.png", green, &error)) << error;
  // This file lies one level above sprites, exactly where "../secret" would lead if the name were
  // simply joined to the folder. It is green too, so loading it would show up against the white
  // expected below.
  ASSERT_TRUE(render::WritePng(assets + "/secret.png", green, &error)) << error;
  world_->resources().SetFolder(assets);

  auto* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto place = [&](const char* name, const char* sprite, float x) {
    GameObject* o = GameObject::Create(name, &canvas->transform());
    auto* rt = o->AddComponent<engine::RectTransform>();
    // With anchors and pivot at 0, x is the square's left edge. The squares span 100 to 200 and
    // 300 to 400, so the probes at 150 and 350 hit their middles.
    rt->SetAnchors({0, 0});
    rt->pivot = {0, 0};
    rt->sizeDelta = {100, 100};
    rt->SetAnchoredPosition({x, 100});
    auto* img = o->AddComponent<engine::Image>();
    img->sprite = sprite;
    // White leaves the picture's own colours unchanged, so the pixel read back can be compared
    // with the bytes written to the file.
    img->color = Color::white();
  };
  place("FromFile", "badge", 100);
  place("Escaping", "../secret", 300);  // only plain names are looked up: a plain white square
  render::Picture p = Frame();
  EXPECT_TRUE(Near(PixelAt(p, 150, 150), {40 / 255.f, 200 / 255.f, 60 / 255.f}, 4)) << Show(PixelAt(p, 150, 150));
  EXPECT_TRUE(Near(PixelAt(p, 350, 150), Color::white(), 4)) << Show(PixelAt(p, 350, 150));
  std::filesystem::remove_all(assets);
}

}  // namespace
