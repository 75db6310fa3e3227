#pragma once
// A client world in the main menu with the friend panel: connected to a loopback server that
// records every request, signed in as account "acc1" named "Me", with a push service the test
// delivers to. Friend rows are made through the panel's own handlers.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/game_manager.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/friends/friend_listing.hpp"
#include "game/friends/friend_panel.hpp"
#include "game/friends/push_service.hpp"
#include "game/login/login_manager.hpp"
#include "game/rooms/room_manager.hpp"
#include "net/friend_subjects.hpp"
#include "net/login_subjects.hpp"
#include "tests/support/fake_push_sdk.hpp"
#include "tests/unit/game/rooms/rooms_fixture.hpp"

namespace friendstest {

using game::FriendLayoutGroup;
using game::FriendListing;
using roomstest::Bytes;
using S = net::FriendSubjects;
using V = std::vector<std::string>;

inline void BuildMenuWithPanel() {
  engine::GameObject* canvas = engine::GameObject::Create("MenuCanvas");
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::RectTransform>()->SetStretch();
  game::BuildFriendPanel(*canvas);
}

class FriendsTest : public roomstest::RoomsTest {
 protected:
  test_support::FakePushSdk* push = nullptr;

  void SetUp() override {
    menuScene = BuildMenuWithPanel;
    Connect();
    auto fake = std::make_unique<test_support::FakePushSdk>();
    push = fake.get();
    game::PushService::Install(world, std::move(fake));
    SignInAs("acc1", "Me");
  }

  static void SignInAs(const std::string& accountId, const std::string& name) {
    game::LoginManager::OnDataHandler(
        test_support::Received(net::LoginSubjects::LoginSuccess,
                               test_support::Payload([&](auto& w) { w.WriteInt64(5000).WriteString(accountId); })));
    auto me = std::make_shared<game::Player>();
    me->DbRegId = accountId;
    me->Name = name;
    auto& gm = game::GameManager::Instance();
    gm.MyPlayer = me;
    gm.isFbLogin = false;
    gm.Mycash = 5000;
  }

  // The main menu with the panel, past the friend-list query of its start.
  void OpenMenu() {
    Load(3);
    world.RunFor(FriendLayoutGroup::kAskDelay + 0.1);
  }

  FriendLayoutGroup* Panel() { return FriendLayoutGroup::Instance().get(); }

  // The names of the rows in display order (online first), and their online marks.
  static V Rows() {
    V names;
    for (auto* list : {&FriendLayoutGroup::_onlineFriends(), &FriendLayoutGroup::_offlineFriends()})
      for (auto& r : *list)
        if (r) names.push_back(r->FriendName + (r->isOnline() ? "+" : "-"));
    return names;
  }

  // Skips requests until one with `tag` arrives.
  std::optional<net::Message> NextRequestWith(uint16_t tag) {
    for (int i = 0; i < 10; ++i) {
      auto m = server.WaitForMessage(std::chrono::milliseconds(500));
      if (!m) return std::nullopt;
      if (m->Tag() == tag) return m;
    }
    return std::nullopt;
  }
};

}  // namespace friendstest
