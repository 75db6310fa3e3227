#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "game/friends/friend_properties.hpp"

namespace game {

// The bridge to the social network: one persistent object that initialises the SDK, signs the
// player in with read permissions, reads the player's name and id, fetches the friend list and
// reports the outcomes through class-wide events. Every sign-in scene brings a copy; a copy that
// finds a live bridge still initialises the SDK and checks the stored sign-in, then removes itself.
class fbWalaKaam : public engine::Component {
 public:
  static constexpr const char* kShareMessage = "herp derp.  I did a thing!  Did I do this right?";

  // The live bridge; absent before the first sign-in scene and after going offline.
  static engine::Ref<fbWalaKaam>& instanceRef();

  static engine::Event<>& OnSucessfulFBLogin();     // name and id read; the device has an account
  static engine::Event<>& OnSucessfulFBRegister();  // name and id read; no account yet
  static engine::Event<>& OnFailedFBLogin();
  // Why the last sign-in failed, in words for the player; set before OnFailedFBLogin is raised.
  static const std::string& LastFailure();
  static engine::Event<const std::vector<FriendProperties>&>& AddFbFrndDb();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  const engine::MessageTable& Messages() const override;

  // Signs in (or, when the SDK already has a user, reads the name).
  static void login();
  static void GetName();
  // Reads the friend list (asking once for the friend-list permission) and raises AddFbFrndDb.
  static void GetFrndList();
  // The player went offline for a training ride.
  void OffOnlineMode();
  // Posts a screenshot of the current frame.
  void share();

  // Turns a friend answer into entries of type "FbLogin"; nothing for an answer that is not a
  // JSON object.
  static std::optional<std::vector<FriendProperties>> ParseFriends(const std::string& answer);

 private:
  static void OnInitComplete();
  engine::Routine ShareAtEndOfFrame();

  engine::Subscription subs_[3];
};

}  // namespace game
