#pragma once

#include <cstdint>

namespace game {

// The typed part of the stored settings: horses owned and selected, level and rank stars, sound
// switches and the help counter. One record per client world, loaded from the settings store on
// the first call of Instance. Setting a property saves the whole record at once; code that changes
// a field directly calls Save itself.
class Preferences {
 public:
  static Preferences& Instance();

  int32_t _level = 1;
  float _winAvg = 1;
  int32_t _rankStars = 0;
  int32_t _itemSelected = 0;
  int32_t _buyItem1 = 0;
  int32_t _buyItem2 = 0;
  int32_t _buyItem3 = 0;
  int32_t _buyItem4 = 0;
  int32_t _buyItem5 = 0;
  int32_t _buyItem6 = 0;
  int32_t _buyItem7 = 0;
  int32_t _buyItem8 = 0;
  int32_t _buyItem9 = 0;
  int32_t _sound = 1;
  int32_t _music = 1;
  int32_t _helpScreen = 0;

  int32_t Level() const { return _level; }
  void SetLevel(int32_t v) { Set(_level, v); }
  float WinAvg() const { return _winAvg; }
  void SetWinAvg(float v);
  int32_t RankStarts() const { return _rankStars; }
  void SetRankStarts(int32_t v) { Set(_rankStars, v); }
  int32_t ItemSelected() const { return _itemSelected; }
  void SetItemSelected(int32_t v) { Set(_itemSelected, v); }
  int32_t BuyItem1() const { return _buyItem1; }
  void SetBuyItem1(int32_t v) { Set(_buyItem1, v); }
  int32_t BuyItem2() const { return _buyItem2; }
  void SetBuyItem2(int32_t v) { Set(_buyItem2, v); }
  int32_t BuyItem3() const { return _buyItem3; }
  void SetBuyItem3(int32_t v) { Set(_buyItem3, v); }
  int32_t BuyItem4() const { return _buyItem4; }
  void SetBuyItem4(int32_t v) { Set(_buyItem4, v); }
  int32_t BuyItem5() const { return _buyItem5; }
  void SetBuyItem5(int32_t v) { Set(_buyItem5, v); }
  int32_t BuyItem6() const { return _buyItem6; }
  void SetBuyItem6(int32_t v) { Set(_buyItem6, v); }
  int32_t BuyItem7() const { return _buyItem7; }
  void SetBuyItem7(int32_t v) { Set(_buyItem7, v); }
  int32_t BuyItem8() const { return _buyItem8; }
  void SetBuyItem8(int32_t v) { Set(_buyItem8, v); }
  int32_t BuyItem9() const { return _buyItem9; }
  void SetBuyItem9(int32_t v) { Set(_buyItem9, v); }
  int32_t Sound() const { return _sound; }
  void SetSound(int32_t v) { Set(_sound, v); }
  int32_t Music() const { return _music; }
  void SetMusic(int32_t v) { Set(_music, v); }
  int32_t HelpShow() const { return _helpScreen; }
  void SetHelpShow(int32_t v) { Set(_helpScreen, v); }

  // Horse n (1 to 9) by number, for the shop's loops; 0 outside that range.
  int32_t BuyItem(int n) const;
  void SetBuyItem(int n, int32_t v);

  // Writes every field under its key and flushes the store to disk.
  void Save();
  // Reads every field from its key; absent keys give the defaults.
  void Load();

 private:
  void Set(int32_t& field, int32_t v) {
    field = v;
    Save();
  }
  int32_t* BuyItemField(int n);
};

}  // namespace game
