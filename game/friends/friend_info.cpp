/*
 * Builds and takes apart the texts that carry friends, invitations and greetings. Parsing gives
 * either a complete record or nothing. The writers escape nothing, so an id must not contain the
 * separator that ends it.
 */
#include "game/friends/friend_info.hpp"

#include <charconv>

#include "engine/platform/settings_store.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"

namespace game {

namespace {

template <class T>
std::optional<T> Number(std::string_view text) {
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number: "12x" leaves a rest and fails, and 70000 overflows a
  // uint16_t.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FriendProperties> FriendInfo::Parse(std::string_view info) {
  const size_t first = info.find('_');
  const size_t last = info.rfind('_');
  // "7_Ann_Lee_notfb" has first at 1 and last at 9, which gives "7", "Ann_Lee" and "notfb". A
  // single underscore makes both positions equal and is refused.
  if (first == std::string_view::npos || first == last || first == 0) return std::nullopt;
  FriendProperties f;
  f.Id = std::string(info.substr(0, first));
  f.Name = std::string(info.substr(first + 1, last - first - 1));
  f.Type = std::string(info.substr(last + 1));
  return f;
}

std::string FriendInfo::Join(const FriendProperties& f) { return f.Id + "_" + f.Name + "_" + f.Type; }

std::string FriendInfo::MyLoginType() {
  std::string out;
  MyLoginType(out);
  return out;
}

void FriendInfo::MyLoginType(std::string& out) {
  const GameManager& gm = GameManager::Instance();
  out.clear();
  // Without a player the id stays empty while the separators are still written; Parse refuses such
  // a text because it begins with "_".
  if (gm.MyPlayer) out += gm.MyPlayer->DbRegId;
  out += '_';
  if (gm.isFbLogin) {
    if (gm.FbName) out += *gm.FbName;
    out += '_';
    out += gm.MyFbId;
  } else {
    if (gm.MyPlayer) out += gm.MyPlayer->Name;
    out += "_notfb";
  }
}

std::string FriendInfo::SenderName() {
  const GameManager& gm = GameManager::Instance();
  // A Facebook sign-in without a name also falls back to the stored user name.
  if (gm.isFbLogin && gm.FbName) return *gm.FbName;
  return engine::Prefs::GetString(PrefKeys::username);
}

std::string FriendInfo::FormatInvitation(const Invitation& i) {
  return i.fbId + "-" + std::to_string(i.roomId) + "-" + std::to_string(i.roomCash) + "-" + i.name;
}

std::optional<FriendInfo::Invitation> FriendInfo::ParseInvitation(std::string_view joinInfo) {
  // Three cuts; whatever follows the third "-" is the name, "-" and all.
  std::string_view pieces[3];
  std::string_view rest = joinInfo;
  // "notfb-12-500-Ann-Lee" is cut into "notfb", "12" and "500", and rest is left as "Ann-Lee".
  for (auto& piece : pieces) {
    const size_t cut = rest.find('-');
    if (cut == std::string_view::npos) return std::nullopt;
    piece = rest.substr(0, cut);
    rest = rest.substr(cut + 1);
  }
  auto room = Number<uint16_t>(pieces[1]);
  auto cash = Number<int32_t>(pieces[2]);
  if (pieces[0].empty() || rest.empty() || !room || !cash || *cash < 0) return std::nullopt;
  return Invitation{std::string(pieces[0]), *room, *cash, std::string(rest)};
}

std::optional<FriendInfo::Greeting> FriendInfo::ParseGreeting(std::string_view info) {
  const size_t last = info.rfind('_');
  // The last underscore needs text on both sides: "Ann_Lee_notfb" gives "Ann_Lee" and "notfb",
  // while "Ann_" gives nothing.
  if (last == std::string_view::npos || last == 0 || last + 1 == info.size()) return std::nullopt;
  return Greeting{std::string(info.substr(0, last)), std::string(info.substr(last + 1))};
}

}  // namespace game
