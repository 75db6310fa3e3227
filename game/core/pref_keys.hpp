#pragma once

namespace game {

// Every key the game keeps in the settings store, with its kind and the default that applies while
// the key is absent. The fields of Preferences are read and written through that record; the other
// keys belong to the screens named beside them.
struct PrefKeys {
  // Accounts.
  static constexpr const char* username = "username";      // string, empty
  static constexpr const char* password = "password";      // string, empty; kept as a credential
  static constexpr const char* LoginType = "LoginType";    // int32, 0: 1 guest, 2 Facebook-linked, 3 personal
  static constexpr const char* firstLogin = "firstLogin";  // int32, 0: 1 once the device has an account
  static constexpr const char* AddFbFrndServer =
      "AddFbFrndServer";                     // int32, 0: 1 once Facebook friends are on the server
  static constexpr const char* fnd = "fnd";  // int32, 0: 1 once the friend-list permission was granted
  // Lobby.
  static constexpr const char* RoomName = "RoomName";  // string, absent: a room name the player typed
  // Daily reward and rating prompt.
  static constexpr const char* day = "day";                // int32, 0
  static constexpr const char* month = "month";            // int32, 0
  static constexpr const char* year = "year";              // int32, 0
  static constexpr const char* Rateus = "Rateus";          // int32, 0
  static constexpr const char* RateusDone = "RateusDone";  // int32, 0
  // Cross-promotion feed.
  static constexpr const char* type = "type";  // int32, 0: next rotation index
  // Preferences.
  static constexpr const char* level = "level";                // int32, 1
  static constexpr const char* winAvg = "winAvg";              // float32, 1
  static constexpr const char* rankstars = "rankstars";        // int32, 0
  static constexpr const char* itemSelected = "itemSelected";  // int32, 0
  static constexpr const char* buyItem[9] = {"buyItem1", "buyItem2", "buyItem3", "buyItem4", "buyItem5",
                                             "buyItem6", "buyItem7", "buyItem8", "buyItem9"};  // int32, 0
  static constexpr const char* sound = "sound";                                                // int32, 1
  static constexpr const char* music = "music";                                                // int32, 1
  static constexpr const char* helpScreen = "helpScreen";                                      // int32, 0
};

}  // namespace game
