#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// One friend as it travels in the friend messages: a single string of three pieces joined by "_",
// Id "_" Name "_" Type. The client, the server and the tests all build and split it here.
//
// Nothing is escaped, and a display name may hold "_", so the pieces are found from the ends: Id
// is everything before the first "_" (an account id, or a Facebook id for an entry of the
// Facebook friend list, neither of which holds one), Type everything after the last "_" ("notfb",
// a Facebook id or "FbLogin"), and Name all that lies between, underscores included.
struct FriendInfo {
  std::string Id;
  std::string Name;
  std::string Type;

  bool operator==(const FriendInfo&) const = default;
};

// The Type of an account that is not linked to Facebook, and of an entry of the Facebook friend
// list.
inline constexpr std::string_view NotFacebookType = "notfb";
inline constexpr std::string_view FacebookListType = "FbLogin";

std::string WriteFriendInfo(const FriendInfo& info);
// Nothing when the text has fewer than two "_" (fewer than three pieces).
std::optional<FriendInfo> ReadFriendInfo(std::string_view text);

}  // namespace net
