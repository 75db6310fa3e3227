/*
 * Runs the level selection: it locks the buttons, starts the load of the chosen level, and shows
 * the load's progress. PlayLevel stores the level number and the wanted mark before it starts the
 * load, because the loaded scene reads them to decide what to build. Update then feeds the bar
 * from the running load. Both ways out of the screen restore time scale and sound, which a paused
 * level may have left stopped.
 */
#include "game/levels/level_select.hpp"

#include "engine/audio/audio_listener.hpp"
#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

namespace {
struct Statics {
  bool levelWanted = false;
};
}  // namespace

bool& LevelSelect::LevelWanted() { return engine::World::Current().Static<Statics>().levelWanted; }

const engine::MessageTable& LevelSelect::Messages() const {
  static const engine::MessageTable table{
      {"PlayLevel", &LevelSelect::PlayLevel}, {"BackBtn", &LevelSelect::BackBtn}, {"GameQuit", &LevelSelect::GameQuit}};
  return table;
}

void LevelSelect::Start() {
  if (FillBar) FillBar->SetValueWithoutNotify(0);
  LockButtons();
}

void LevelSelect::LockButtons() {
  const int32_t reached = Preferences::Instance().Level();
  // With a stored level of 3, entries 0, 1 and 2 open, which are levels 1 to 3. Empty references
  // are skipped.
  for (size_t i = 0; i < LevelButtons.size(); ++i)
    if (auto* b = LevelButtons[i].get()) b->interactable = !Locked || static_cast<int32_t>(i) < reached;
}

void LevelSelect::Update() {
  if (!load_ || !FillBar) return;
  FillBar->SetValueWithoutNotify(load_->progress() >= 0.9f ? 1.0f : load_->progress());
}

void LevelSelect::PlayLevel(int32_t level) {
  // Nothing clears load_, so the first choice stands for the life of this component.
  if (load_) return;  // one load at a time
  GameManager::Instance().CurrentLevel = level;
  if (Load_Screen) Load_Screen->SetActive(true);
  LevelWanted() = true;
  engine::Time::SetTimeScale(1);
  engine::AudioListener::SetPause(false);
  load_ = &engine::SceneManager::LoadSceneAsync(SceneIndex::Level);
}

void LevelSelect::BackBtn() {
  // Without this, an earlier choice would make the next load of the level scene play a level.
  LevelWanted() = false;
  engine::Time::SetTimeScale(1);
  engine::AudioListener::SetPause(false);
  engine::SceneManager::LoadScene(SceneIndex::Splash);
}

void LevelSelect::GameQuit() { engine::Application::Quit(); }

}  // namespace game
