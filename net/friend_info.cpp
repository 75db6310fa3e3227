/*
 * Joins and splits the friend string; reading undoes writing as long as Id and Type hold no
 * underscore.
 */
#include "net/friend_info.hpp"

namespace net {

std::string WriteFriendInfo(const FriendInfo& info) {
  std::string text;
  text.reserve(info.Id.size() + info.Name.size() + info.Type.size() + 2);
  text.append(info.Id).append("_").append(info.Name).append("_").append(info.Type);
  return text;
}

std::optional<FriendInfo> ReadFriendInfo(std::string_view text) {
  const auto first = text.find('_');
  const auto last = text.rfind('_');
  // With a single "_" both searches stop at the same index: "7_Ann" is refused, "7__x" yields an
  // empty Name.
  if (first == std::string_view::npos || first == last) return std::nullopt;
  FriendInfo info;
  info.Id = std::string(text.substr(0, first));
  info.Name = std::string(text.substr(first + 1, last - first - 1));
  info.Type = std::string(text.substr(last + 1));
  return info;
}

}  // namespace net
