#pragma once

#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// The rating prompt: every third time it is asked for (the first, fourth, seventh...) a popup asks
// for one to five stars. Four or five stars lead to the game's store page, fewer to an e-mail to the
// makers. Once the player has been sent to the store page it never shows again.
class RateUs : public engine::Component {
 public:
  static constexpr int kEvery = 3;
  static constexpr const char* kHighText = "YOUR ARE GEM! RATE OUR GAME ON PLAY STORE";
  static constexpr const char* kLowText = "TELL US HOW TO GET FIVE STARS FROM YOU ?";
  static constexpr const char* kMailSubject = "Gallopra ";

  engine::Ref<engine::GameObject> RateusObj;  // first child: the five star images as its first children
  std::string MyGameLink;                     // the store page; empty when the build names none
  std::string FeedbackEmail;
  bool isThreeStar = false;
  engine::Sprite starImg = "star";
  engine::Sprite DefaultstarImg = "star_empty";
  engine::Ref<engine::GameObject> SubmitBtnObj;
  engine::Ref<engine::Image> Emoji;
  std::array<engine::Sprite, 5> EmojisArr;
  std::array<engine::Color, 5> EmojiColors;  // the face's tint for 1 to 5 stars
  engine::Ref<engine::Text> EmojiCaption;    // a word under the face for 1 to 5 stars
  std::array<std::string, 5> EmojiWords;
  engine::Ref<engine::GameObject> Cancel_Center;
  engine::Ref<engine::GameObject> Cancel_Left;
  engine::Ref<engine::Text> InfoText;

  // Asked for by the advertisement component (message "RatePopup").
  void RatePopup();
  void RateOne() { Rate(1); }
  void RateTwo() { Rate(2); }
  void RateThree() { Rate(3); }
  void RateFour() { Rate(4); }
  void RateFive() { Rate(5); }
  void Rate(int stars);
  void SubmitBtn();
  void CancelBtn();

  // The address of the feedback e-mail.
  std::string FeedbackMailUrl() const;

  void Awake() override;
  const engine::MessageTable& Messages() const override;

 private:
  void ResetStars();
  void FillStars(int count);
  void Show(const engine::Ref<engine::GameObject>& o, bool on);
};

}  // namespace game
