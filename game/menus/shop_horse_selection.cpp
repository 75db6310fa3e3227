/*
 * Shows one horse of the shop at a time and lets the player browse, buy, select and turn it.
 * ItemOn is the horse on show; after each change DefaultOn redraws name, price, stars and buttons
 * from it. A purchase is only requested here: BuyItem sends it and locks the buy button, and the
 * events subscribed in Awake unlock it and show the outcome. Ownership and the selected horse are
 * read from Preferences, and the purse from GameManager.
 */
#include "game/menus/shop_horse_selection.hpp"

#include <string>

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/preferences.hpp"
#include "game/menus/horse_catalogue.hpp"
#include "game/menus/horse_shop_manager.hpp"
#include "net/failure_codes.hpp"

namespace game {

namespace {

constexpr engine::Color kPriceRed = engine::Color::FromBytes(255, 96, 84);

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* g = o.get()) g->SetActive(on);
}

}  // namespace

void ShopHorseSelection::Awake() {
  bought_ = HorseShopManager::onBought().Subscribe([this](int32_t horse) {
    SetStatus("");
    if (auto* b = BuyBtn.get()) {
      if (auto* button = b->GetComponent<engine::Button>()) button->interactable = true;
    }
    // The answer may arrive after the player has browsed on, so the buttons change only if the
    // bought horse is still on show.
    if (horse == ItemOn) BuyItemNo(horse);
    // The menu refreshes the purse on screen and reports it like every other change of it.
    if (auto* menu = menuUiscript.get()) menu->SendMessage("UpdateCashMenu");
  });
  failed_ = HorseShopManager::onBuyFailed().Subscribe([this](uint8_t code) {
    if (auto* b = BuyBtn.get()) {
      if (auto* button = b->GetComponent<engine::Button>()) button->interactable = true;
    }
    // A refusal for lack of money opens the cash notice and clears the status line; other codes
    // are told in the status line, with separate texts for a request that was not sent and one
    // that was refused.
    if (code == net::HorseFailedCodes::CannotPay) {
      SetStatus("");
      Show(CashErrObj, true);
      return;
    }
    SetStatus(code == HorseShopManager::kNotSent ? kOfflineText : kRefusedText);
  });
  // The account's horses arrived after the shop showed this machine's copy.
  myHorses_ = HorseShopManager::onMyHorses().Subscribe([this] { DefaultOn(); });
}

// The handlers capture this, so they must not outlive the component.
void ShopHorseSelection::OnDestroy() {
  bought_.Unsubscribe();
  failed_.Unsubscribe();
  myHorses_.Unsubscribe();
}

void ShopHorseSelection::Start() {
  // A stored index outside the catalogue (damaged, or from another version) shows the nearest horse.
  ItemOn = HorseCatalogue::Clamp(Preferences::Instance().ItemSelected());
  DefaultOn();
}

void ShopHorseSelection::OnEnable() {
  // A drag cut short by closing the shop must not carry on when it reopens.
  dragging_ = false;
  SetStatus("");
  Show(CashErrObj, false);
  Show(stage, true);
  Show(backdrop, false);
}

void ShopHorseSelection::OnDisable() {
  Show(stage, false);
  Show(backdrop, true);
}

// Horse 0 counts as owned without any record. For the others the catalogue is checked first, so an
// unknown index is never looked up in Preferences.
bool ShopHorseSelection::Owned(int32_t val) const {
  return val == 0 || (HorseCatalogue::Known(val) && Preferences::Instance().BuyItem(val) == 1);
}

void ShopHorseSelection::DefaultOn() {
  // Ratings is indexed below without a size check, unlike the name, price and model lists, so the
  // index must be clamped first.
  ItemOn = HorseCatalogue::Clamp(ItemOn);
  for (auto& horse : HorsesObj) Show(horse, false);
  for (auto* row : {SpeedStarts.get(), PowerStarts.get(), ControlStarts.get()}) FillStars(row, 0);
  const auto index = static_cast<size_t>(ItemOn);
  if (index < HorsesObj.size()) Show(HorsesObj[index], true);
  if (auto* t = HorseNameText.get()) t->text = index < HorseNameArr.size() ? HorseNameArr[index] : "";
  if (auto* t = HorsePriceText.get()) {
    t->text = index < HorsePriceArr.size() ? HorsePriceArr[index] : "";
    t->color = kPriceRed;
  }
  if (auto* t = HorsePriceHeaderText.get()) t->text = "PRICE :";
  // Must come after the price is written: for an owned horse BuyItemNo replaces the red price with
  // a white "INFO", while NotBuyItem leaves it as it is.
  if (Owned(ItemOn)) {
    BuyItemNo(ItemOn);
  } else {
    NotBuyItem();
  }
  const auto& stars = HorseCatalogue::Ratings[index];
  FillStars(SpeedStarts.get(), stars.speed);
  FillStars(PowerStarts.get(), stars.power);
  FillStars(ControlStarts.get(), stars.control);
  ShowBrowseButtons();
}

void ShopHorseSelection::ShowBrowseButtons() {
  // Both follow the horse on show, so neither can lead out of the catalogue.
  Show(PrevBtn, ItemOn > 0);
  Show(NextBtn, ItemOn < HorseCatalogue::Count - 1);
}

void ShopHorseSelection::BuyItemNo(int32_t val) {
  Show(BuyBtn, false);
  // The stored selection is clamped just as in Start, so an index outside the catalogue marks the
  // same horse that Start shows.
  const bool selected = val == HorseCatalogue::Clamp(Preferences::Instance().ItemSelected());
  Show(SelectBtn, !selected);
  Show(SelectedMark, selected);
  if (auto* t = HorsePriceText.get()) {
    t->text = "INFO";
    t->color = engine::Color::white();
  }
  if (auto* t = HorsePriceHeaderText.get()) t->text.clear();
}

void ShopHorseSelection::NotBuyItem() {
  Show(BuyBtn, true);
  Show(SelectBtn, false);
  Show(SelectedMark, false);
}

void ShopHorseSelection::FillStars(engine::GameObject* row, int stars) {
  if (!row) return;
  engine::Transform& t = row->transform();
  // With stars at 3, images 0 to 2 are lit and 3 and 4 are empty. A row with fewer children is
  // filled as far as it goes.
  for (int i = 0; i < 5 && i < t.childCount(); ++i) {
    if (auto* image = t.GetChild(i)->gameObject().GetComponent<engine::Image>())
      image->sprite = i < stars ? StarSprite : DefaultStar;
  }
}

void ShopHorseSelection::nextbtn() {
  if (ItemOn >= HorseCatalogue::Count - 1) return;
  ++ItemOn;
  DefaultOn();
}

void ShopHorseSelection::prevbtn() {
  if (ItemOn <= 0) return;
  --ItemOn;
  DefaultOn();
}

void ShopHorseSelection::BuyItem(int32_t val) {
  // Ignores horses not for sale, horses already owned, and a press while an earlier purchase still
  // awaits its answer.
  if (!net::HorseCatalogue::ForSale(val) || Owned(val) || HorseShopManager::BuyPending()) return;
  // A purse equal to the price passes. This spares a request that would be refused; the server
  // still decides.
  if (GameManager::Instance().Mycash < HorseCatalogue::Price(val)) {
    Show(CashErrObj, true);
    return;
  }
  // The server takes the price from the purse it holds; the purse here follows its answer.
  if (!HorseShopManager::BuyHorse(val)) {
    SetStatus(kOfflineText);
    return;
  }
  SetStatus(kBuyingText);
  if (auto* b = BuyBtn.get()) {
    // Locked until onBought or onBuyFailed arrives; both handlers unlock it.
    if (auto* button = b->GetComponent<engine::Button>()) button->interactable = false;
  }
}

void ShopHorseSelection::SelectedItem() {
  // A horse that is merely on show cannot become the stored selection.
  if (!Owned(ItemOn)) return;
  Show(SelectedMark, true);
  Show(SelectBtn, false);
  Preferences::Instance().SetItemSelected(ItemOn);
}

void ShopHorseSelection::SetStatus(const std::string& text) {
  if (auto* t = StatusText.get()) t->text = text;
}

void ShopHorseSelection::Update() {
  if (engine::Input::GetMouseButtonDown(0)) {
    const engine::Vector3 p = engine::Input::mousePosition();
    auto& ui = engine::World::Current().GetSystem<engine::UiSystem>();
    // Decided only on the frame of the press: a drag begun inside the area goes on when the
    // pointer leaves it, and one begun elsewhere never turns the horse.
    dragging_ = dragArea && ui.RaycastAtScreen({p.x, p.y}) == dragArea.get();
  } else if (!engine::Input::GetMouseButton(0)) {
    dragging_ = false;
  }
  if (!dragging_ || !stand) return;
  engine::Transform& t = stand->transform();
  // Negated so the stand turns against the sign of the mouse movement: an axis value of 0.5 with
  // rotSpeed at 10 gives -5 degrees.
  const float degrees = -(engine::Input::GetAxis("Mouse X") * rotSpeed);
  // The new turn is multiplied on the left, which applies it about the fixed up axis rather than
  // the stand's own, so a tilted stand would keep its tilt.
  if (degrees != 0) t.SetRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::up()) * t.rotation());
}

}  // namespace game
