#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/sprite.hpp"
#include "net/rank_record.hpp"

namespace engine {
class AudioSource;
}

namespace game {

// One row of the result board. Children by index: 0 name, 1 prize, 2 position, 3 stars (five
// images), 4 own-row marker, 5 add-friend button, 6 cup, 7 picture, 8 (unused), 9 time.
class ShowResultUi : public engine::Component {
 public:
  enum Child { Name = 0, Prize = 1, Position = 2, Stars = 3, Own = 4, Friend = 5, Cup = 6, Picture = 7, Time = 9 };

  engine::Sprite StarImg = "star";
  engine::Sprite EmptyStar = "star_empty";
  std::array<engine::Sprite, 3> CupImges{"cup", "cup", "cup"};
  std::array<engine::Color, 3> CupTints{engine::Color::FromBytes(245, 197, 40), engine::Color::FromBytes(200, 206, 214),
                                        engine::Color::FromBytes(205, 127, 50)};
  std::string id;  // the DbId of the rider shown
  engine::Ref<engine::AudioSource> sound_script;
  // The connection id the add-friend button asks; absent for computer riders and for this client.
  std::optional<uint32_t> friendTarget;

  // Fills the row for the 1-based place `rank`. `ownPrize` is what this client was actually paid,
  // shown in its own row once known; `mayPlayWin` lets the fanfare play (it plays once a race).
  // Returns whether the fanfare was played.
  bool ShowPlResultInfo(const net::Rank& rankPlInfo, int rank, std::optional<int64_t> ownPrize = {},
                        bool mayPlayWin = true);
  void CheckPosi(int posi);
  void CheckFriend(const std::string& idget);
  bool isAlreadyFriend(const std::string& db_id) const;
  static std::string ConvertInTime(float timer);
  static std::string CalculateCash(int posi);
  static std::string ConDecimal(int64_t Value);

  // The name a row shows: a computer rider's without the four characters the server appends.
  static std::string ShownName(const net::Rank& rank);

  void Awake() override;      // friends: hears of new friendships
  void OnDestroy() override;  // friends

 private:
  void OfferFriendRequest(engine::GameObject& button, uint32_t playerId);  // friends
  engine::Subscription nowFriend_;                                         // friends
  engine::GameObject* ChildAt(int index) const;
  void SetText(int child, const std::string& text) const;
};

}  // namespace game
