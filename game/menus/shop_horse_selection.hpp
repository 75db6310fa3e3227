#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class Graphic;
class Text;
}  // namespace engine

namespace game {

// The horse shop: browses the catalogue's horses on the 3D stand, shows each one's name, price
// and three star rows, buys the horse on show with coins of the purse and selects the one to ride.
// A purchase is paid and recorded by the server; the purse and the ownership flag change when it
// confirms, and the menu controller is asked to refresh (and report) the purse.
class ShopHorseSelection : public engine::Component {
 public:
  engine::Ref<engine::GameObject> CashErrObj;              // the not-enough-coins message
  std::vector<engine::Ref<engine::GameObject>> HorsesObj;  // one model per catalogue index
  engine::Ref<engine::Text> HorseNameText;
  std::vector<std::string> HorseNameArr;
  engine::Ref<engine::Text> HorsePriceText;
  engine::Ref<engine::Text> HorsePriceHeaderText;
  std::vector<std::string> HorsePriceArr;
  engine::Sprite DefaultStar = "star_empty";
  engine::Sprite StarSprite = "star";
  // Each has five star images as its first five children.
  engine::Ref<engine::GameObject> PowerStarts, SpeedStarts, ControlStarts;
  int32_t ItemOn = 0;
  // The object of the main menu controller: "UpdateCashMenu" refreshes and reports the purse.
  engine::Ref<engine::GameObject> menuUiscript;
  float rotSpeed = 20;  // degrees per unit of horizontal pointer movement

  // The shop's controls (the shop object's children 1 to 5) and the stand that turns.
  engine::Ref<engine::GameObject> BuyBtn, SelectBtn, SelectedMark, PrevBtn, NextBtn;
  engine::Ref<engine::GameObject> stand;
  // The horse stage is shown while the shop is, in place of the menu's backdrop.
  engine::Ref<engine::GameObject> stage, backdrop;
  engine::Ref<engine::Graphic> dragArea;  // dragging starts on it
  engine::Ref<engine::Text> StatusText;   // why a purchase did not happen, or that it is under way

  void nextbtn();
  void prevbtn();
  void BuyBtnpress() { BuyItem(ItemOn); }
  void SelectedItem();
  void BuyItem(int32_t val);
  // Shows the horse at ItemOn with its price, ownership and ratings.
  void DefaultOn();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  static constexpr const char* kOfflineText = "Sign in to the server to buy horses.";
  static constexpr const char* kBuyingText = "Buying...";
  static constexpr const char* kRefusedText = "The purchase did not go through.";

 private:
  void BuyItemNo(int32_t val);  // owned view
  void NotBuyItem();            // for-sale view
  void ShowBrowseButtons();
  void FillStars(engine::GameObject* row, int stars);
  void SetStatus(const std::string& text);
  bool Owned(int32_t val) const;

  bool dragging_ = false;
  engine::Subscription bought_, failed_, myHorses_;
};

}  // namespace game
