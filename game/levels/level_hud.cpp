/*
 * Builds the level's canvas in code and connects it both ways: it stores panels and texts in
 * manager.Game_Elements, which the manager shows and hides, and gives the buttons actions that
 * call the manager back. The helpers at the top make the repeated pieces. It has to run before
 * LevelManager::Start, which shows the instruction panel and the clock through those references.
 * Positions count y downwards: anchor {0, 0} is the top left and {0, 1} the bottom left.
 */
#include "game/levels/level_hud.hpp"

#include <functional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/levels/level_manager.hpp"
#include "game/race/my_player_controller.hpp"
#include "game/scenes/race_gauge.hpp"
#include "game/scenes/scene_layout.hpp"
#include "game/screens/back_key.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using layout::Placed;
using layout::Stretched;

// An alpha of 160 out of 255 lets the ride show through behind an open panel.
constexpr Color kDim = Color::FromBytes(0, 0, 0, 160);
constexpr Color kPanel = Color::FromBytes(24, 72, 42);
constexpr Color kGold = Color::FromBytes(240, 190, 60);
constexpr Color kDark = Color::FromBytes(40, 28, 8);
constexpr Color kLight = Color::FromBytes(240, 230, 200);
constexpr Color kBlue = Color::FromBytes(50, 100, 190);
constexpr int kSortingOrder = 20;  // over the race controls

// The default anchor is the parent's middle, so the position is an offset from there: {-160, 50}
// lies left of the centre and below it. The owner is the component the action works on, and the
// listener is registered under it.
engine::Button* AddButton(const char* name, GameObject* parent, const char* label, engine::Vector2 at, Color face,
                          Color ink, const engine::Component* owner, std::function<void()> action,
                          engine::Vector2 size = {200, 64}, engine::Vector2 anchor = {0.5f, 0.5f}) {
  GameObject* o = Placed(name, parent, size, at, anchor);
  layout::AddButtonFace(o, face);
  auto* b = o->AddComponent<engine::Button>();
  // The dimming follows the face: gold buttons carry dark ink, the blue ones light. Another face
  // colour with dark ink would need its own case here.
  layout::DimWhenDisabled(b, face == kGold ? layout::kDimForDarkLabel : layout::kDimForLightLabel);
  b->onClick.AddListener(owner, std::move(action));
  layout::AddText(Stretched("Text", o), label, 26, ink, engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  return b;
}

// A full-screen dimmed panel with a box in the middle and its heading; hidden.
GameObject* Panel(const char* name, GameObject* canvas, const std::string& heading, engine::Vector2 size = {780, 440}) {
  GameObject* cover = Stretched(name, canvas);
  cover->AddComponent<engine::Image>()->color = kDim;
  GameObject* box = Placed("Box", cover, size, {0, 0});
  layout::AddPanel(box, kPanel);
  // The heading lies 55 below the box's top edge: for a height of 440, -220 + 55 = -165.
  layout::AddText(Placed("Heading", box, {size.x - 40, 70}, {0, -size.y / 2 + 55}), heading, 44, Color::white(),
                  engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  cover->SetActive(false);
  return cover;
}

// Only for covers made by Panel(): the result of Find is used unchecked, so the child must keep
// the name "Box".
GameObject* Box(GameObject* panel) { return &panel->transform().Find("Box")->gameObject(); }

}  // namespace

LevelHud BuildLevelHud(LevelManager& manager, MyPlayerController& player, const RaceGauge& gauge) {
  // The actions below copy plain pointers, so the manager, the player and the panels must live as
  // long as the buttons can be pressed.
  LevelManager* m = &manager;
  LevelHud hud;
  GameObject* canvas = GameObject::Create("LevelHud");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;

  // Title and count, top middle.
  GameObject* info = Placed("LevelInfo", canvas, {620, 92}, {0, 56}, {0.5f, 0});
  layout::AddPanel(info, Color::FromBytes(0, 0, 0, 150), false);
  hud.title = layout::AddText(Placed("LevelTitle", info, {600, 40}, {0, -20}), "Level", 28, Color::white(),
                              engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  hud.progress = layout::AddText(Placed("LevelProgress", info, {600, 34}, {0, 22}), "", 24, kGold);

  // The clock, top left.
  GameObject* timer = Placed("Timer", canvas, {190, 70}, {115, 56}, {0, 0});
  layout::AddPanel(timer, Color::FromBytes(0, 0, 0, 150), false);
  manager.Game_Elements.Timer = timer;
  manager.Game_Elements.Timer_txt = layout::AddText(Stretched("Timer_txt", timer), "00:00", 40, Color::white(),
                                                    engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // Hidden until LevelManager::Start finds that the level has a clock.
  timer->SetActive(false);

  MyPlayerController* p = &player;
  // This button acts on the player and not on the manager. It sits at the bottom left, 120 in and
  // 80 up.
  AddButton("JumpButton", canvas, "Jump", {120, -80}, kGold, kDark, p, [p] { p->jump(); }, {180, 90}, {0, 1});

  // Pause: the gauge's Leave button, Escape, and the pause panel.
  GameObject* pause = Panel("GameExit", canvas, "Paused");
  manager.Game_Elements.GameExit = pause;
  auto openPause = [m, pause] {
    // PauseGame refuses after the end too, but by then the panel would already be showing.
    if (m->ended()) return;
    pause->SetActive(true);
    m->PauseGame();
  };
  auto resume = [m, pause] {
    pause->SetActive(false);
    m->ResumeGame();
  };
  if (gauge.leave) {
    // The button's former action has to go, or pressing Pause would also run it.
    gauge.leave->onClick.UnsubscribeAll();
    gauge.leave->onClick.AddListener(m, openPause);
    if (engine::Transform* t = gauge.leave->transform().Find("Text"))
      if (auto* text = t->gameObject().GetComponent<engine::Text>()) text->text = "Pause";
  }
  // The back key has a listener on the canvas and on the panels because it means something else on
  // each: pause during the ride, resume on the pause panel, the level list on the instruction and
  // the end panels.
  canvas->AddComponent<BackKey>()->onBack.AddListener(m, openPause);
  pause->AddComponent<BackKey>()->onBack.AddListener(m, resume);
  AddButton("ResumeButton", Box(pause), "Resume", {0, -40}, kGold, kDark, m, resume, {300, 64});
  AddButton("PauseRetryButton", Box(pause), "Restart", {-160, 50}, kBlue, Color::white(), m, [m] { m->RetryLevel(); });
  AddButton("PauseLevelsButton", Box(pause), "Levels", {160, 50}, kBlue, Color::white(), m, [m] { m->LevelList(); });
  AddButton("PauseMenuButton", Box(pause), "Main menu", {0, 140}, kBlue, Color::white(), m, [m] { m->MainMenu(); },
            {300, 56});

  // The instruction.
  GameObject* instruction = Panel("Instruction_Panel", canvas, "How to win", {860, 460});
  manager.Game_Elements.Instruction_Panel = instruction;
  manager.Game_Elements.InstructionText =
      layout::AddText(Placed("InstructionText", Box(instruction), {760, 210}, {0, 0}), "", 28, kLight,
                      engine::TextAnchor::MiddleCenter);
  // Time stands still behind this panel until HideInstruction runs, from this button or from the
  // Return key.
  AddButton("StartButton", Box(instruction), "Start", {110, 160}, kGold, kDark, m, [m] { m->HideInstruction(); });
  AddButton("InstructionLevelsButton", Box(instruction), "Levels", {-110, 160}, kBlue, Color::white(), m,
            [m] { m->LevelList(); });
  instruction->AddComponent<BackKey>()->onBack.AddListener(m, [m] { m->LevelList(); });

  // The ends.
  GameObject* complete = Panel("LevelComplete", canvas, "Level complete!");
  layout::AddText(Placed("Text", Box(complete), {700, 60}, {0, -40}), "The next level is open.", 28, kLight);
  // Offered here and not on the final panel, as NextLevel does nothing on the last level.
  AddButton("NextButton", Box(complete), "Next level", {0, 50}, kGold, kDark, m, [m] { m->NextLevel(); }, {300, 64});
  AddButton("CompleteRetryButton", Box(complete), "Play again", {-160, 140}, kBlue, Color::white(), m,
            [m] { m->RetryLevel(); });
  AddButton("CompleteLevelsButton", Box(complete), "Levels", {160, 140}, kBlue, Color::white(), m,
            [m] { m->LevelList(); });
  complete->AddComponent<BackKey>()->onBack.AddListener(m, [m] { m->LevelList(); });
  manager.Game_Elements.LevelComplete = complete;

  GameObject* final = Panel("FinalComplete", canvas, "Every level complete!");
  layout::AddText(Placed("Text", Box(final), {700, 60}, {0, -40}), "You are a champion rider.", 28, kLight);
  AddButton("FinalRetryButton", Box(final), "Play again", {-160, 60}, kBlue, Color::white(), m,
            [m] { m->RetryLevel(); });
  AddButton("FinalLevelsButton", Box(final), "Levels", {160, 60}, kBlue, Color::white(), m, [m] { m->LevelList(); });
  AddButton("FinalMenuButton", Box(final), "Main menu", {0, 150}, kGold, kDark, m, [m] { m->MainMenu(); }, {300, 56});
  final->AddComponent<BackKey>()->onBack.AddListener(m, [m] { m->LevelList(); });
  manager.Game_Elements.FinalComplete = final;

  // One panel serves both ways to lose: the clock ran out, or the ride ended with objectives still
  // open.
  GameObject* failed = Panel("LevelFailed", canvas, "Level failed");
  layout::AddText(Placed("Text", Box(failed), {700, 60}, {0, -40}), "The goal was not reached in time. Try again!", 28,
                  kLight);
  AddButton("FailedRetryButton", Box(failed), "Try again", {0, 50}, kGold, kDark, m, [m] { m->RetryLevel(); },
            {300, 64});
  AddButton("FailedLevelsButton", Box(failed), "Levels", {-160, 140}, kBlue, Color::white(), m,
            [m] { m->LevelList(); });
  AddButton("FailedMenuButton", Box(failed), "Main menu", {160, 140}, kBlue, Color::white(), m, [m] { m->MainMenu(); });
  failed->AddComponent<BackKey>()->onBack.AddListener(m, [m] { m->LevelList(); });
  manager.Game_Elements.LevelFailed = failed;

  // A plain cover without box or buttons; LevelManager::Leave shows it just before the next scene
  // is loaded.
  GameObject* loading = Stretched("LoadingScreen", canvas);
  loading->AddComponent<engine::Image>()->color = Color::FromBytes(10, 30, 16);
  layout::AddText(Stretched("Text", loading), "Loading...", 40, Color::white());
  loading->SetActive(false);
  manager.Game_Elements.LoadingScreen = loading;
  return hud;
}

}  // namespace game
