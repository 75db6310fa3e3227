/*
 * Builds small canvases in code and checks hit testing, layout, draw order, the controls and their
 * events. Clicks come either from UiDriver, which finds a control by name or path and reports an
 * outcome, or from InputSystem, whose events reach the controls when the next frame runs. Layout
 * figures are in canvas units of a 1280×720 canvas, so a rectangle centred on it has its middle at
 * (640, 360). Listeners add to counters or lists, which shows how often an event fired as well as
 * that it did.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_builder.hpp"
#include "engine/ui/ui_driver.hpp"
#include "engine/ui/ui_system.hpp"

using namespace engine;
using Place = UiBuilder::Place;

namespace {

// A world with one canvas and a click counter.
struct UiScene {
  World world{WorldOptions::Quiet()};
  Canvas* canvas = UiBuilder::CreateCanvas("Canvas");
  UiDriver driver{world};
  int clicks = 0;

  Button* MakeButton(const std::string& name, Place place = {}) {
    Button* b = UiBuilder::CreateButton(canvas->transform(), name, place, name);
    // The listener keeps a pointer to this scene, so the scene must stay where it is while the
    // button can be clicked.
    b->onClick.AddListener([this] { ++clicks; });
    return b;
  }
};

// Deriving from UiScene lets tests use its members directly, while the table test below can still
// make further scenes of its own.
struct UiTest : ::testing::Test, UiScene {};

TEST_F(UiTest, ClicksRespectInteractableActiveAndWhatLiesOnTop) {
  using O = UiDriver::Outcome;
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the scene and the button
    // come in as arguments.
    void (*setup)(UiScene&, Button&);
    O outcome;
    int clicks;
  };
  const Case cases[] = {
      {"plain", [](UiScene&, Button&) {}, O::Clicked, 1},
      {"not interactable", [](UiScene&, Button& b) { b.interactable = false; }, O::NotInteractable, 0},
      {"object inactive", [](UiScene&, Button& b) { b.gameObject().SetActive(false); }, O::NotFound, 0},
      {"button disabled", [](UiScene&, Button& b) { b.SetEnabled(false); }, O::NoControl, 0},
      {"covered by a later panel",
       [](UiScene& t, Button&) {
         // Made after the button under the same parent, the image is drawn over it and takes the
         // hit.
         UiBuilder::CreateImage(t.canvas->transform(), "Cover", {{0, 0}, {400, 400}});
       },
       O::Covered, 0},
      {"panel on top that ignores the pointer",
       [](UiScene& t, Button&) {
         UiBuilder::CreateImage(t.canvas->transform(), "Glass", {{0, 0}, {400, 400}})->raycastTarget = false;
       },
       O::Clicked, 1},
      {"covered, but by a canvas drawn below",
       [](UiScene& t, Button&) {
         // The lower sorting order puts this canvas behind the button's, although it was created
         // later.
         Canvas* below = UiBuilder::CreateCanvas("Below", -1);
         UiBuilder::CreateImage(below->transform(), "Under", {{0, 0}, {400, 400}});
         (void)t;
       },
       O::Clicked, 1},
  };
  for (const auto& c : cases) {
    // A new scene for each case starts the click count at 0 and keeps one case's cover from hiding
    // the next one's button.
    UiScene t;
    Button* b = t.MakeButton("OK");
    c.setup(t, *b);
    EXPECT_EQ(t.driver.ClickOutcome("Canvas/OK"), c.outcome) << c.what;
    EXPECT_EQ(t.clicks, c.clicks) << c.what;
  }
}

TEST_F(UiTest, ThePointerPathClicksThroughTheSameHitTest) {
  // Fed as a window would, on a 1920×1080 screen (scale 1.5): the press and release of one frame
  // reach the button in the next frame.
  MakeButton("Play", {{300, -200}, {200, 80}});
  auto& input = world.GetSystem<InputSystem>();
  input.SetScreenSize(1920, 1080);
  auto center = driver.ScreenCenterOf("Play");
  ASSERT_TRUE(center);
  // The button's centre is at 640 + 300 = 940 canvas units, or 1410 pixels across; the other axis
  // gives 160 units, or 240 pixels.
  EXPECT_NEAR(center->x, (640 + 300) * 1.5f, 1e-3);
  EXPECT_NEAR(center->y, (360 - 200) * 1.5f, 1e-3);
  input.Click(*center);
  EXPECT_EQ(clicks, 0);
  world.RunFrames(1);
  EXPECT_EQ(clicks, 1);

  // A press on the button released elsewhere is no click; a touch tap is.
  input.FeedPointerMove(*center);
  // The order of the feed matters: the press lands on the button, the move takes the pointer to
  // (5, 5), outside its 1260 to 1560 pixel span, and only then comes the release. All of it is
  // handled in one frame.
  input.FeedPointerButton(0, true);
  input.FeedPointerMove({5, 5});
  input.FeedPointerButton(0, false);
  world.RunFrames(1);
  EXPECT_EQ(clicks, 1);
  input.Tap(*center);
  world.RunFrames(1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, RectanglesFollowAnchorsPivotAndTheTransform) {
  // A panel stretched with insets, a badge at its top-right corner, and the panel moved by its
  // transform (as a tween does) carrying the badge along.
  RectTransform* panel = UiBuilder::CreateRect(canvas->transform(), "Panel", {{0, 0}, {600, 400}});
  RectTransform* inner = UiBuilder::CreateStretched(panel->transform(), "Inner");
  // The first pair insets the corner with the smaller coordinates, the second the opposite one:
  // 600 - 10 - 30 leaves a width of 560, and 400 - 20 - 40 a height of 340.
  inner->SetStretch({10, 20}, {30, 40});
  // Anchor and pivot are both (1, 0), so the offset runs from the panel's corner at (940, 160) to
  // the badge's own corner at (935, 165); the badge then reaches 50 back, to x = 885.
  RectTransform* badge = UiBuilder::CreateRect(panel->transform(), "Badge", {{-5, 5}, {50, 50}, {1, 0}, {1, 0}});

  // Centred on the canvas: (1280 - 600) / 2 = 340 and (720 - 400) / 2 = 160.
  EXPECT_EQ(panel->rect(), Rect(340, 160, 600, 400));
  EXPECT_EQ(inner->rect(), Rect(350, 180, 560, 340));
  EXPECT_EQ(badge->rect(), Rect(340 + 600 - 5 - 50, 160 + 5, 50, 50));
  EXPECT_EQ(badge->anchoredPosition(), Vector2(-5, 5));

  panel->transform().Translate({100, 0, 0});
  EXPECT_EQ(badge->rect().x, 340 + 100 + 600 - 5 - 50);
  panel->transform().SetLocalScale({0.5f, 0.5f, 1});
  // Scale counts in the rectangle: 600×400 at one half is 300×200.
  EXPECT_EQ(panel->rect().size(), Vector2(300, 200));

  // Draw order: canvases by sorting order, then depth first, children over their parent.
  Image* top = UiBuilder::CreateImage(UiBuilder::CreateCanvas("Popup", 5)->transform(), "Top", {});
  Image* bottom = UiBuilder::CreateImage(panel->transform(), "Under", {});
  std::vector<UiDrawItem> items;
  world.GetSystem<UiSystem>().CollectDrawList(items);
  ASSERT_FALSE(items.empty());
  // The list runs from back to front, so its last item is the one on top. The panel is a bare
  // rectangle with no graphic, which lets its child image come first.
  EXPECT_EQ(items.back().graphic, top);
  EXPECT_EQ(items.front().graphic, bottom);
}

TEST_F(UiTest, SliderClampsAndReportsChangesOnly) {
  Slider* s = UiBuilder::CreateSlider(canvas->transform(), "Map", {{0, 0}, {400, 20}}, 0, 443);
  std::vector<float> heard;
  s->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  s->SetValue(100);
  s->SetValue(100);
  s->SetValue(10000);
  s->SetValue(-5);
  // Four calls give three reports: the second 100 changes nothing, 10000 is clamped to 443 and -5
  // to 0. Listeners hear the clamped value, not the one passed in.
  EXPECT_EQ(heard, (std::vector<float>{100, 443, 0}));
  s->SetValue(443 / 2.f);
  // The fill follows the share of the range: 221.5 of 443 is half, so 200 of the bar's 400 units.
  EXPECT_NEAR(s->fillRect->rect().width, 200, 0.01);

  // Dragging: a press at three quarters of the bar.
  auto& ui = world.GetSystem<UiSystem>();
  // The bar runs from 640 - 200 = 440 to 840, so 300 further along is 0.75 of it and the value
  // becomes 332.25. The calls go straight to UiSystem, so no frame is needed.
  ui.PointerDown({440 + 300, 360});
  ui.PointerUp({440 + 300, 360});
  EXPECT_NEAR(s->value(), 443 * 0.75f, 0.01);
}

TEST_F(UiTest, InputFieldLimitsMasksAndEdits) {
  InputField* pass = UiBuilder::CreateInputField(canvas->transform(), "PasswordInput", {{0, 0}, {300, 50}}, "Password");
  pass->contentType = InputField::ContentType::Password;
  // The limit counts characters, not bytes: the five kept below take six bytes, since é takes two.
  pass->characterLimit = 5;
  std::vector<std::string> heard;
  pass->onValueChanged.AddListener([&](const std::string& t) { heard.push_back(t); });

  EXPECT_TRUE(pass->placeholder->enabled());
  ASSERT_TRUE(driver.Click("PasswordInput"));
  EXPECT_TRUE(pass->isFocused());
  auto& input = world.GetSystem<InputSystem>();
  input.TypeText("h\xc3\xa9llo!!");  // "héllo!!": 7 characters, 8 bytes
  world.RunFrames(1);
  EXPECT_EQ(pass->text(), "h\xc3\xa9llo");
  EXPECT_EQ(pass->displayText(), "*****");
  EXPECT_EQ(pass->textComponent->text, "*****");
  EXPECT_FALSE(pass->placeholder->enabled());
  // Both keys are handled in order within one frame: the caret goes from 5 to 4, then Backspace
  // removes the second l and leaves it at 3.
  input.PressKey(KeyCode::LeftArrow);
  input.PressKey(KeyCode::Backspace);
  world.RunFrames(1);
  EXPECT_EQ(pass->text(), "h\xc3\xa9lo");
  EXPECT_EQ(pass->caretPosition(), 3);
  // The typed string counts as one change and the Backspace as another; moving the caret reports
  // nothing.
  EXPECT_EQ(heard.size(), 2u);

  // Not interactable: typing does nothing; a click elsewhere ended the edit.
  std::string ended;
  pass->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
  driver.ClickAtScreen({5, 5});
  EXPECT_FALSE(pass->isFocused());
  EXPECT_EQ(ended, "h\xc3\xa9lo");
  pass->interactable = false;
  EXPECT_EQ(driver.ClickOutcome("PasswordInput"), UiDriver::Outcome::NotInteractable);
  input.TypeText("x");
  world.RunFrames(1);
  EXPECT_EQ(pass->text(), "h\xc3\xa9lo");
}

// A field copied from a template once wrote what the player typed into the template's label.
TEST_F(UiTest, CopiedFieldShowsItsTextInItsOwnLabel) {
  InputField* original = UiBuilder::CreateInputField(canvas->transform(), "Field", {{0, 0}, {300, 50}}, "Name");
  // The copy's label and placeholder references must point at its own children; if they still
  // pointed at the original's, typing would show up there.
  GameObject* copyObject = Instantiate(original->gameObject(), &canvas->transform());
  auto* copy = copyObject->GetComponent<InputField>();
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->textComponent);
  EXPECT_TRUE(copy->textComponent->transform().IsChildOf(copyObject->transform()));
  EXPECT_TRUE(copy->placeholder->transform().IsChildOf(copyObject->transform()));
  copy->SetText("rider");
  EXPECT_EQ(copy->textComponent->text, "rider");
  EXPECT_EQ(original->textComponent->text, "");
}

TEST_F(UiTest, ListenersOfDestroyedComponentsAreSkipped) {
  struct Screen : Component {
    int* hits = nullptr;
  };
  Button* b = MakeButton("Invite");
  auto* screen = GameObject::Create("Screen")->AddComponent<Screen>();
  int screenHits = 0;
  screen->hits = &screenHits;
  // Passing the screen as owner ties the listener to its life. The lambda holds a bare pointer, so
  // a call after the screen is destroyed would read a dead component.
  b->onClick.AddListener(screen, [screen] { ++*screen->hits; });
  ASSERT_TRUE(driver.Click("Invite"));
  EXPECT_EQ(screenHits, 1);
  engine::Destroy(&screen->gameObject());
  world.RunFrames(1);
  ASSERT_TRUE(driver.Click("Invite"));
  EXPECT_EQ(screenHits, 1);
  // The listener from MakeButton has no owner and counts both clicks.
  EXPECT_EQ(clicks, 2);

  // One call per tap after replacing the listeners from inside a click.
  b->onClick.AddListener([b, this] {
    b->onClick.UnsubscribeAll();
    b->onClick.AddListener([this] { clicks += 100; });
  });
  driver.Click("Invite");
  driver.Click("Invite");
  // The new listener must wait for the fourth click: had it also run during the third, the total
  // would be 203.
  EXPECT_EQ(clicks, 3 + 100);
}

}  // namespace
