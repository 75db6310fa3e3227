#include "game/bot/bot_player.hpp"

#include <filesystem>
#include <memory>

#include "base/heap_count.hpp"
#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_driver.hpp"
#include "game/bot/bot_race.hpp"
#include "game/bot/bot_shop.hpp"
#include "game/scenes/scene_list.hpp"

namespace game {

namespace {
bool Shown(const char* name) {
  engine::GameObject* o = engine::GameObject::Find(name);
  return o && o->activeInHierarchy();
}

}  // namespace

BotPlayer* BotPlayer::Attach(engine::World& world, Settings settings) {
  engine::World::Scope scope(world);
  engine::GameObject* o = engine::GameObject::Create("BotPlayer");
  engine::DontDestroyOnLoad(o);
  auto* bot = o->AddComponent<BotPlayer>();
  bot->settings_ = std::move(settings);
  bot->friends_ = BotFriends(bot->settings_.friends);
  if (!bot->settings_.shotsDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(bot->settings_.shotsDir, ec);
    if (ec) engine::LogError("bot: cannot make the pictures folder " + bot->settings_.shotsDir + ": " + ec.message());
  }
  bot->AddStep("Login", &BotPlayer::SignIn);
  bot->AddStep("MainMenu_horse", &BotPlayer::Menu);
  bot->AddStep("Race", &BotPlayer::Race, true);
  return bot;
}

BotPlayer* BotPlayer::Attach(engine::World& world) { return Attach(world, Settings{}); }

void BotPlayer::AddStep(const std::string& sceneName, Step step, bool everyFrame) {
  steps_[sceneName] = Entry{std::move(step), everyFrame};
}

BotPlayer::BotPlayer() = default;
BotPlayer::~BotPlayer() = default;

void BotPlayer::Update() {
  // What the bot allocates to look at the screen and to log is its own, not the client's: it
  // plays the part of the player. What its presses make the game do is counted (Click).
  base::HeapCount::Aside player;
  engine::World& world = engine::World::Current();
  const double now = world.frameTime().unscaledTime();
  if (world.scenes().loads() != sceneLoads_) {
    // A new scene: its moments may be pictured again, and a race starts afresh.
    sceneLoads_ = world.scenes().loads();
    sceneSince_ = now;
    shotsTaken_.clear();
    race_.reset();
    if (world.scenes().activeIndex() == SceneIndex::Race) race_ = std::make_unique<BotRace>();
  }
  // A person looks at a new screen before acting on it.
  if (now - sceneSince_ < kSettleSeconds) return;
  if (Shot(world.scenes().activeName())) return;  // the picture is of the screen before it acts
  // Friend requests, invitations and popups may show over any scene.
  if (now >= nextFriendThink_) {
    nextFriendThink_ = now + kThinkSeconds;
    friends_.Frame(*this);
  }
  auto step = steps_.find(world.scenes().activeName());
  if (step == steps_.end()) return;
  if (!step->second.everyFrame) {
    if (now < nextThink_) return;
    nextThink_ = now + kThinkSeconds;
  }
  step->second.step(*this);
}

void BotPlayer::Exit(int code) {
  exitCode_ = code;
  engine::Application::Quit();
}

bool BotPlayer::Click(const std::string& name, const char* why) {
  engine::UiDriver driver(engine::World::Current());
  engine::UiDriver::Outcome outcome;
  {
    base::HeapCount::Resume game;
    outcome = driver.ClickOutcome(name);
  }
  if (outcome == engine::UiDriver::Outcome::Clicked) {
    engine::LogInfo("bot: clicked " + name + " (" + why + ")");
    return true;
  }
  engine::LogInfo("bot: could not click " + name + " (outcome " + std::to_string(static_cast<int>(outcome)) + ")");
  return false;
}

bool BotPlayer::Shot(const std::string& moment) {
  if (settings_.shotsDir.empty() || !settings_.capture || shotsTaken_[moment]) return false;
  shotsTaken_[moment] = true;
  const std::string path = (std::filesystem::path(settings_.shotsDir) / (moment + ".png")).string();
  engine::LogInfo("bot: picture of " + moment + " to " + path);
  settings_.capture(path);
  return true;
}

void BotPlayer::SignIn(BotPlayer& bot) {
  if (bot.settings().training) {
    // Without a server the watchdog offers the offline ride; with one there is nothing to wait
    // for, so it says so.
    if (Shown("NetworkAlert")) {
      bot.Click("AlertOfflineButton", "a training ride needs no server");
    } else if (Shown("LoginSelection")) {
      engine::LogInfo("bot: waiting for the connection alert's Play offline (a server answered)");
    }
    return;
  }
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

const char* BotPlayer::ModeButton(uint8_t mode) {
  switch (mode) {
    case 0: return "HurdleButton";
    case 1: return "TimeTrialButton";
    default: return "FlatRaceButton";
  }
}

void BotPlayer::Menu(BotPlayer& bot) {
  if (Shown("NetworkAlert") || Shown("NetworkLoading")) return;  // the watchdog's alert: wait
  // An ad over the menu: closed once it offers its button.
  if (Shown("AdOverlay")) {
    if (Shown("AdCloseButton")) bot.Click("AdCloseButton", "the ad may be closed");
    return;
  }
  // The rating prompt after a race: not now.
  if (Shown("RateusObj")) {
    if (!bot.Click("Cancel_Center", "it rates another time")) bot.Click("Cancel_Left", "it rates another time");
    return;
  }
  if (Shown("CashErr")) {
    engine::LogError("bot: the purse is too small to race");
    bot.Click("CashErrOk", "the notice is read");
    return;
  }
  if (Shown("TimedOutBox")) {
    bot.Click("TimedOutBackButton", "no race was found; it tries again");
    return;
  }
  if (Shown("Loading")) return;                    // matchmaking under way
  if (BotShop::Step(bot)) return;                  // the daily reward and the shop come before the race
  if (bot.friends().WaitsForInvitation()) return;  // it plays when a friend invites it
  if (Shown("MainMenuPanel")) bot.Click(ModeButton(bot.settings().mode), "it races the mode it was given");
}

void BotPlayer::Race(BotPlayer& bot) {
  if (bot.race_) bot.race_->Frame(bot);
}

}  // namespace game
