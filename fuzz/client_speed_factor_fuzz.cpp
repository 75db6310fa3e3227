// The riders' speed (RacingSpeedFactor) over relayed race messages: this player's horse and the
// copy of player 9's, each on a lane, hear every message, as their subscriptions do; the room
// client hears them too (a member leaving takes its horse off the track).
#include <string>

#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody.hpp"
#include "fuzz/client_harness.hpp"
#include "game/race/racing_speed_factor.hpp"
#include "game/race/way_point_ai.hpp"
#include "game/race/way_points.hpp"
#include "game/rooms/room_manager.hpp"
#include "net/tags.hpp"

namespace {

game::RacingSpeedFactor* horses[2] = {nullptr, nullptr};

engine::GameObject* Lane() {
  auto* lane = engine::GameObject::Create("lane");
  for (int i = 0; i < 20; ++i) {
    auto* wp = engine::GameObject::Create("wp" + std::to_string(i), &lane->transform());
    wp->transform().SetPosition({0, 0, 4.f * i});
  }
  return lane;
}

// The animations the race scene gives a horse (run and jump), as far as the followers use them.
engine::AnimatorControllerPtr Animations() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->name = "horse";
  c->parameters = {{"stop", engine::AnimatorParameterType::Bool}};
  c->states = {{"Run", 1, true}, {"Jump", 1, false}};
  return c;
}

template <class Follower>
game::RacingSpeedFactor* Horse(const char* tag, std::uint32_t owner) {
  auto* h = engine::GameObject::Create("horse");
  h->SetTag(tag);
  h->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  h->AddComponent<engine::Animator>(Animations());
  h->AddComponent<Follower>();
  auto* speed = h->AddComponent<game::RacingSpeedFactor>();
  h->SendMessage("ClientId", owner);
  h->SendMessage("SpeedVariation", 10.f);
  h->SendMessage("swp", Lane());
  return speed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzclient::Client client{[] {
                                           horses[0] = Horse<game::WayPoints>("myPlayer", fuzzclient::kMyId);
                                           horses[1] = Horse<game::WayPointAi>("OtherHorse", 9);
                                         },
                                         [](const net::MessageReceivedEventArgs& e) {
                                           for (auto* h : horses) h->OnRacingMessage(e.GetMessage());
                                           game::RoomManager::OnDataHandler(e);
                                         }};
  return fuzzclient::Run(net::Tags::Racing, data, size, client);
}
