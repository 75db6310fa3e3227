/*
 * Copies the game's typed settings between memory and the world's settings store. A setter changes
 * one field and then writes the whole record, so Save and Load have to cover the same fields under
 * the same keys. The defaults in Load match the initial values in the class and have to change
 * together with them.
 */
#include "game/core/preferences.hpp"

#include <memory>

#include "engine/core/world.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/pref_keys.hpp"

namespace game {

namespace {
struct Holder {
  std::unique_ptr<Preferences> prefs;
};
}  // namespace

Preferences& Preferences::Instance() {
  auto& holder = engine::World::Current().Static<Holder>();
  if (!holder.prefs) {
    holder.prefs = std::make_unique<Preferences>();
    holder.prefs->Load();
  }
  return *holder.prefs;
}

void Preferences::SetWinAvg(float v) {
  _winAvg = v;
  Save();
}

int32_t* Preferences::BuyItemField(int n) {
  int32_t* fields[] = {&_buyItem1, &_buyItem2, &_buyItem3, &_buyItem4, &_buyItem5,
                       &_buyItem6, &_buyItem7, &_buyItem8, &_buyItem9};
  // Item numbers start at 1 and the array at 0: 9 gives fields[8], the address of _buyItem9. 0 and
  // 10 give null, which BuyItem turns into 0 and SetBuyItem into no change and no save.
  return n >= 1 && n <= 9 ? fields[n - 1] : nullptr;
}

int32_t Preferences::BuyItem(int n) const {
  // The cast lets this const reader share the field table; nothing is written through the pointer.
  int32_t* f = const_cast<Preferences*>(this)->BuyItemField(n);
  return f ? *f : 0;
}

void Preferences::SetBuyItem(int n, int32_t v) {
  if (int32_t* f = BuyItemField(n)) Set(*f, v);
}

void Preferences::Save() {
  auto& store = engine::World::Current().settings();
  store.SetInt(PrefKeys::level, _level);
  store.SetFloat(PrefKeys::winAvg, _winAvg);
  store.SetInt(PrefKeys::rankstars, _rankStars);
  store.SetInt(PrefKeys::itemSelected, _itemSelected);
  for (int n = 1; n <= 9; ++n) store.SetInt(PrefKeys::buyItem[n - 1], *BuyItemField(n));
  store.SetInt(PrefKeys::sound, _sound);
  store.SetInt(PrefKeys::music, _music);
  store.SetInt(PrefKeys::helpScreen, _helpScreen);
  store.Save();
}

void Preferences::Load() {
  auto& store = engine::World::Current().settings();
  _level = store.GetInt(PrefKeys::level, 1);
  _winAvg = store.GetFloat(PrefKeys::winAvg, 1);
  _rankStars = store.GetInt(PrefKeys::rankstars, 0);
  _itemSelected = store.GetInt(PrefKeys::itemSelected, 0);
  for (int n = 1; n <= 9; ++n) *BuyItemField(n) = store.GetInt(PrefKeys::buyItem[n - 1], 0);
  _sound = store.GetInt(PrefKeys::sound, 1);
  _music = store.GetInt(PrefKeys::music, 1);
  _helpScreen = store.GetInt(PrefKeys::helpScreen, 0);
}

}  // namespace game
