/*
 * Resets frame rate, time scale and audio when the menu starts, then watches the back key and
 * answers the play and exit buttons.
 */
#include "game/menus/menu.hpp"

#include "engine/audio/audio_listener.hpp"
#include "engine/core/application.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

void Menu::Start() {
  engine::Application::SetTargetFrameRate(kFrameRate);
  engine::Time::SetTimeScale(1);
  engine::AudioListener::SetPause(false);
}

void Menu::Update() {
  // Escape stands for the back key; on other platforms it does nothing here.
  if (engine::Application::platform() != engine::RuntimePlatform::Android) return;
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape))
    if (auto* dialog = ExitDialog.get()) dialog->SetActive(true);
}

void Menu::PlayBtn() { engine::SceneManager::LoadScene(SceneIndex::Login); }

void Menu::Exit() { engine::Application::Quit(); }

}  // namespace game
