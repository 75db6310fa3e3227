#include "game/bot/bot_race.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "game/bot/bot_player.hpp"
#include "game/core/game_manager.hpp"
#include "game/race/controller_logic.hpp"
#include "game/rooms/player_info.hpp"
#include "game/rooms/player_listing.hpp"

namespace game {

namespace {

bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }

engine::GameObject* Child(const engine::GameObject* o, int index) {
  if (!o) return nullptr;
  engine::Transform* t = o->transform().GetChild(index);
  return t ? &t->gameObject() : nullptr;
}

bool Usable(const engine::GameObject* o) {
  if (!Shown(o)) return false;
  auto* control = o->GetComponent<engine::Selectable>();
  return control && control->interactable;
}

double GameTime() { return engine::World::Current().frameTime().time(); }

}  // namespace

BotRace::BotRace(uint32_t seed) : random_(seed) {}

void BotRace::Frame(BotPlayer& bot) {
  if (done_) return;
  // A training ride waits for the player to close its help.
  if (bot.settings().training && Shown(engine::GameObject::Find(kHelp))) {
    bot.Click(kHelpClose, "the help is read");
    return;
  }
  engine::GameObject* countdown = engine::GameObject::Find(kCountdown);
  for (int i = 0; countdown && i < 4; ++i)
    if (Shown(Child(countdown, i))) bot.Shot("countdown");

  engine::GameObject* controls = engine::GameObject::Find(kControls);
  if (Shown(controls)) {
    if (controlsAt_ < 0) {
      controlsAt_ = GameTime();
      LogField();
    }
    // The field as it started: riders that finish and leave free their slots.
    if (const auto* logic = engine::FindObjectOfType<ControllerLogic>())
      field_ = std::max(field_, std::min(static_cast<int>(logic->PlPosiList.size()), 5));
    if (GameTime() - controlsAt_ >= kMidRaceSeconds) bot.Shot("mid-race");
    Gauge(bot);
    Jump(bot);
  } else if (controlsAt_ >= 0 && finishedAt_ < 0) {
    finishedAt_ = GameTime();
    engine::LogInfo("bot: the horse has finished");
  }
  Results(bot);
}

void BotRace::LogField() {
  // The members as this client dresses their horses: each with the horse type the server passed on.
  for (const auto& row : PlayerInfo::_playerListings()) {
    const PlayerListing* listing = row.get();
    if (!listing || !listing->Player) continue;
    engine::LogInfo("bot: rider " + listing->Player->Name + " (client " + std::to_string(listing->Player->Id) +
                    ") rides horse type " + std::to_string(listing->Player->TypeNo));
  }
}

void BotRace::Gauge(BotPlayer& bot) {
  engine::GameObject* button = engine::GameObject::Find(kHitButton);
  engine::GameObject* needle = engine::GameObject::Find(kNeedle);
  if (!Usable(button) || !needle) {
    band_.reset();  // frozen or locked: the next swing gets a band of its own
    return;
  }
  if (!band_) band_ = std::uniform_real_distribution<float>(0, 1)(random_) < kAimShare ? kCentreBand : 90.0f;
  float angle = needle->transform().localEulerAngles().z;
  if (angle > 180) angle -= 360;
  if (StopsAt(angle, *band_) && bot.Click(kHitButton, "the needle is where it wants it")) band_.reset();
}

void BotRace::Jump(BotPlayer& bot) {
  engine::GameObject* button = engine::GameObject::Find(kJumpButton);
  engine::GameObject* horse = engine::GameObject::FindWithTag(kOwnHorseTag);
  if (!Usable(button) || !horse) return;
  const engine::Vector3 at = horse->transform().position();
  const engine::Vector3 ahead = horse->transform().forward();
  for (const engine::GameObject* hurdle : Hurdles()) {
    if (!Shown(hurdle) || hurdle->destroyPending() || jumped_.count(hurdle)) continue;
    engine::Vector3 d = hurdle->transform().position() - at;
    d.y = 0;
    const float along = d.x * ahead.x + d.z * ahead.z;
    const float across = std::sqrt(std::max(0.0f, d.x * d.x + d.z * d.z - along * along));
    // Close ahead in its own lane (a hurdle of the next lane is as close, but to the side).
    if (along > 0 && along < kJumpDistance && across < 1.5f) {
      jumped_.insert(hurdle);
      bot.Click(kJumpButton, "a hurdle is close ahead");
      return;
    }
  }
}

const std::vector<const engine::GameObject*>& BotRace::Hurdles() {
  // An object stays in the world's list until it is compacted away, which changes the count.
  engine::World& world = engine::World::Current();
  const uint64_t created = world.lifecycle().created();
  if (created == hurdlesCreated_ && world.objects().size() == hurdlesAlive_) return hurdles_;
  hurdlesCreated_ = created;
  hurdlesAlive_ = world.objects().size();
  hurdles_.clear();
  for (const auto& o : world.objects())
    if (o->name() == kHurdle && o->GetComponent<engine::Collider>()) hurdles_.push_back(o.get());
  return hurdles_;
}

void BotRace::Results(BotPlayer& bot) {
  if (bot.settings().training) {
    // Alone on the track: the ride ends with the game-over panel, the only rider first.
    if (!Shown(engine::GameObject::Find(kTrainingOver))) return;
    if (!reported_) {
      reported_ = true;
      bot.Shot("training-over");
    }
    const std::string line = ResultLine(Board{1, 1}, GameManager::Instance().Mycash);
    if (bot.settings().exitAfterRace) {
      engine::LogInfo("bot: " + line);
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      done_ = true;
      bot.Exit(0);
      return;
    }
    // The ad that follows the ride covers the panel until it is closed.
    if (Shown(engine::GameObject::Find(kAdClose))) {
      bot.Click(kAdClose, "the ad may be closed");
      return;
    }
    if (!Shown(engine::GameObject::Find(kAdOverlay))) done_ = bot.Click(kTrainingMenu, "the ride is over");
    return;
  }
  if (finishedAt_ < 0) return;
  const auto* logic = engine::FindObjectOfType<ControllerLogic>();
  // The purse is settled once the controller has decided the pay-out, paid or not; the board
  // shows the rows of that same list.
  if (logic && logic->isAddCash) {
    if (std::optional<Board> board = ReadBoard(engine::GameObject::Find(kResultBoard))) {
      // Riders still racing are not on the board yet; the field is every horse that started.
      board->field = std::max(board->field, field_);
      Report(bot, *board);
      return;
    }
  }
  if (GameTime() - finishedAt_ < kSettleLimitSeconds) return;
  GiveUp(bot, !logic              ? "the scene has no race controller"
              : !logic->isAddCash ? "the pay-out was never decided"
                                  : "its own row is not on the result board");
}

void BotRace::Report(BotPlayer& bot, const Board& board) {
  bot.Shot("result-board");
  bot.friends().AskRiders(bot, engine::GameObject::Find(kResultBoard));
  done_ = true;
  const std::string line = ResultLine(board, GameManager::Instance().Mycash);
  engine::LogInfo("bot: " + line);
  if (bot.settings().exitAfterRace) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    bot.Exit(0);
    return;
  }
  bot.Click(kLeaveButton, "the race is over");
}

void BotRace::GiveUp(BotPlayer& bot, const char* why) {
  done_ = true;
  const std::string line =
      "bot: no race result " + std::to_string(static_cast<int>(kSettleLimitSeconds)) + " s after the finish: " + why;
  engine::LogError(line);
  if (bot.settings().exitAfterRace) {
    std::fprintf(stderr, "%s\n", line.c_str());
    bot.Exit(1);
    return;
  }
  bot.Click(kLeaveButton, "the race gave no result");
}

std::optional<BotRace::Board> BotRace::ReadBoard(const engine::GameObject* board) {
  Board b;
  // The rows sit in the board's frame, after its header.
  const engine::GameObject* frame = Child(board, 0);
  for (int row = 1; row <= 5; ++row) {
    engine::GameObject* r = Child(frame, row);
    if (!Shown(r)) continue;
    ++b.field;
    if (!Shown(Child(r, 4))) continue;
    engine::GameObject* place = Child(r, 2);
    auto* text = place ? place->GetComponent<engine::Text>() : nullptr;
    if (!text) continue;
    char* end = nullptr;
    long value = std::strtol(text->text.c_str(), &end, 10);
    if (end == text->text.c_str() || *end != '\0' || value < 1 || value > 5) continue;
    b.rank = static_cast<int>(value);
  }
  if (b.rank == 0) return std::nullopt;
  return b;
}

std::string BotRace::ResultLine(const Board& board, int64_t purse) {
  return "race result: rank " + std::to_string(board.rank) + " of " + std::to_string(board.field) + ", purse " +
         std::to_string(purse);
}

}  // namespace game
