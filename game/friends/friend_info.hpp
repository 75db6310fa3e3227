#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/friends/friend_properties.hpp"

namespace game {

// The text forms in which friends travel: the friend info string (Id "_" Name "_" Type), the
// player's own identity in that form, and the join information of a room invitation.
struct FriendInfo {
  // Id is what comes before the first "_" and Type what follows the last one, so a display name
  // may hold underscores of its own. Nothing for a text with fewer than three pieces or an empty id.
  static std::optional<FriendProperties> Parse(std::string_view info);
  static std::string Join(const FriendProperties& friendInfo);

  // The player's identity: DbRegId "_" FbName "_" MyFbId after a Facebook sign-in, else DbRegId "_"
  // the player's name "_notfb".
  static std::string MyLoginType();
  // The same into `out`, whose storage is used again.
  static void MyLoginType(std::string& out);

  // The name the player's notifications carry: FbName after a Facebook sign-in, else the stored
  // user name.
  static std::string SenderName();

  // An invitation into a room: the inviter's Facebook id (or "notfb"), the room, the room's entry
  // fee and the inviter's name. Written "fbid-room-cash-name": the name goes last so that a "-" in
  // it cannot move the numbers.
  struct Invitation {
    std::string fbId;
    uint16_t roomId = 0;
    int32_t roomCash = 0;
    std::string name;
  };
  static std::string FormatInvitation(const Invitation& invitation);
  // Nothing for fewer than four pieces, an empty Facebook id or name, or numbers that do not parse
  // (the cash must not be negative).
  static std::optional<Invitation> ParseInvitation(std::string_view joinInfo);

  // A friend-online greeting: name "_" Facebook id (or "notfb"); the id follows the last "_".
  struct Greeting {
    std::string name;
    std::string fbId;
  };
  static std::optional<Greeting> ParseGreeting(std::string_view info);
};

}  // namespace game
