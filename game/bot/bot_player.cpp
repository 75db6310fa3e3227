#include "game/bot/bot_player.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"

namespace game {

namespace {
bool Shown(const char* name) {
  engine::GameObject* o = engine::GameObject::Find(name);
  return o && o->activeInHierarchy();
}
}  // namespace

BotPlayer* BotPlayer::Attach(engine::World& world) {
  engine::World::Scope scope(world);
  engine::GameObject* o = engine::GameObject::Create("BotPlayer");
  engine::DontDestroyOnLoad(o);
  auto* bot = o->AddComponent<BotPlayer>();
  bot->AddStep("Login", &BotPlayer::SignIn);
  return bot;
}

void BotPlayer::Update() {
  engine::World& world = engine::World::Current();
  if (world.frameTime().unscaledTime() < nextThink_) return;
  nextThink_ = world.frameTime().unscaledTime() + kThinkSeconds;
  auto step = steps_.find(world.scenes().activeName());
  if (step != steps_.end()) step->second(*this);
}

bool BotPlayer::Click(const std::string& name, const char* why) {
  engine::UiDriver driver(engine::World::Current());
  auto outcome = driver.ClickOutcome(name);
  if (outcome == engine::UiDriver::Outcome::Clicked) {
    engine::LogInfo("bot: clicked " + name + " (" + why + ")");
    return true;
  }
  engine::LogInfo("bot: could not click " + name + " (outcome " + std::to_string(static_cast<int>(outcome)) + ")");
  return false;
}

void BotPlayer::SignIn(BotPlayer& bot) {
  if (Shown("LoginSelection")) {
    bot.Click("GuestButton", "a new player plays as a guest");
    return;
  }
  if (Shown("ControlPanel") && !Shown("LoadingObj")) {
    engine::GameObject* feedback = engine::GameObject::Find("FeedbackText");
    auto* text = feedback ? feedback->GetComponent<engine::Text>() : nullptr;
    if (text && !text->text.empty()) engine::LogInfo("bot: the form says \"" + text->text + "\"");
    bot.Click("BackButton", "back to the choice panel");
  }
}

}  // namespace game
