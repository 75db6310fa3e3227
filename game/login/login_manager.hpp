#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace net {
struct MessageReceivedEventArgs;
}

namespace game {

// The client side of the login plug-in (tags 0-255): sends sign-in, sign-out and create-account
// requests with RSA-encrypted passwords, handles the server's replies, keeps the signed-in flag,
// stores the purse and the player's record after a sign-in, and reports every outcome through
// events. Its state and events belong to the client world and are shared by every instance; an
// instance in the scene listens to the connection while it lives.
class LoginManager : public engine::Component {
 public:
  static bool IsLoggedIn();

  static engine::Event<>& onSuccessfulLogin();
  static engine::Event<uint8_t>& onFailedLogin();  // errorId: 1 unknown name/password, 3 already signed in
  static engine::Event<>& onSuccessfulAddUser();
  static engine::Event<uint8_t>& onFailedAddUser();  // errorId: 1 name taken, 5 Facebook account already linked
  static engine::Event<>& onFbLinkCall();

  // Sends LoginUser: name, encrypted password, Facebook id (or "notFb"). Throws crypto::CryptoError,
  // sending nothing, when the password cannot be encrypted.
  static void Login(const std::string& username, const std::string& password, const std::string& FbId);
  // Sends AddUser: name, encrypted password, Facebook id (or "notfb"), starting cash, display name.
  // Throws like Login.
  static void AddUser(const std::string& username, const std::string& password, const std::string& fbId, int64_t cash,
                      const std::string& actualName);
  // Clears the signed-in flag at once, then sends LogoutUser.
  static void Logout();

  // Handles one received message; ignores every tag outside the login range and those it does
  // not know.
  static void OnDataHandler(const net::MessageReceivedEventArgs& e);

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Subscription subscription_;
};

}  // namespace game
