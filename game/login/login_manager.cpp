/*
 * Turns sign-in, account creation and sign-out into messages for the server, and the server's
 * replies into events. Passwords are encrypted with Rsa before they are written. Awake attaches
 * OnDataHandler to the client's message event; the handler updates the signed-in flag, the player
 * and the cash, then raises the matching event for the screen. The flag and events belong to the
 * current World, so the static methods work without an instance, but replies are handled only
 * while a component is subscribed.
 */
#include "game/login/login_manager.hpp"
#include "game/core/send_request.hpp"

#include <memory>
#include <span>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/login/rsa.hpp"
#include "net/login_subjects.hpp"
#include "net/read_error.hpp"

namespace game {

namespace {

struct Statics {
  bool IsLoggedIn = false;
  engine::Event<> onSuccessfulLogin;
  engine::Event<uint8_t> onFailedLogin;
  engine::Event<> onSuccessfulAddUser;
  engine::Event<uint8_t> onFailedAddUser;
  engine::Event<> onFbLinkCall;
};

Statics& State() { return engine::World::Current().Static<Statics>(); }

// The span merely views the string's bytes, without a terminator, and is valid because password
// outlives the call.
std::vector<uint8_t> EncryptPassword(const std::string& password) {
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  return Rsa::Encrypt(bytes);
}

template <class... A>
void RaiseIfHeard(engine::Event<A...>& event, A... args) {
  if (event.HasSubscribers()) event.Raise(args...);
}

}  // namespace

bool LoginManager::IsLoggedIn() { return State().IsLoggedIn; }
engine::Event<>& LoginManager::onSuccessfulLogin() { return State().onSuccessfulLogin; }
engine::Event<uint8_t>& LoginManager::onFailedLogin() { return State().onFailedLogin; }
engine::Event<>& LoginManager::onSuccessfulAddUser() { return State().onSuccessfulAddUser; }
engine::Event<uint8_t>& LoginManager::onFailedAddUser() { return State().onFailedAddUser; }
engine::Event<>& LoginManager::onFbLinkCall() { return State().onFbLinkCall; }

// The server reads the fields by position, so name, encrypted password and id must keep this
// order. A CryptoError goes up to the caller, and nothing has been sent by then.
void LoginManager::Login(const std::string& username, const std::string& password, const std::string& FbId) {
  auto encrypted = EncryptPassword(password);  // throws before anything is built
  SendRequest(net::LoginSubjects::LoginUser, "the sign-in request",
              [&](net::MessageWriter& w) { w.WriteString(username).WriteBytes(encrypted).WriteString(FbId); });
}

// Cash travels as a 64-bit integer between the linked id and the display name. As in Login,
// encryption comes first, so a failure sends no partial request.
void LoginManager::AddUser(const std::string& username, const std::string& password, const std::string& fbId,
                           int64_t cash, const std::string& actualName) {
  auto encrypted = EncryptPassword(password);
  SendRequest(net::LoginSubjects::AddUser, "the create-account request", [&](net::MessageWriter& w) {
    w.WriteString(username).WriteBytes(encrypted).WriteString(fbId).WriteInt64(cash).WriteString(actualName);
  });
}

// The flag drops at once, without waiting for a reply. The message has an empty body, as its tag
// alone carries the request.
void LoginManager::Logout() {
  State().IsLoggedIn = false;
  SendRequest(net::LoginSubjects::LogoutUser, "the sign-out request", [](net::MessageWriter&) {});
}

void LoginManager::OnDataHandler(const net::MessageReceivedEventArgs& e) {
  using S = net::LoginSubjects;
  const uint16_t tag = e.Tag();
  // The client reports messages of other subjects too. Accepted tags run from Shift up to, but not
  // including, Shift + TagsPerPlugin.
  if (tag < S::Shift || tag >= S::Shift + net::Tags::TagsPerPlugin) return;
  Statics& s = State();
  const net::Message& message = e.GetMessage();
  try {
    switch (tag) {
      case S::LoginSuccess: {
        s.IsLoggedIn = true;
        auto reader = message.GetReader();
        // Cash comes first in the reply, then the record id. Both are read before GameManager is
        // touched, so a reply that ends early leaves the previous player and cash in place.
        int64_t cash = reader.ReadInt64();
        std::string recordId = reader.ReadString();
        // The name is the one this device signed in with, whatever spelling the server keeps.
        auto player = std::make_shared<Player>();
        player->DbRegId = std::move(recordId);
        player->Name = engine::World::Current().settings().GetString(PrefKeys::username);
        GameManager& gm = GameManager::Instance();
        gm.MyPlayer = std::move(player);
        gm.Mycash = cash;
        // Raised last, because the Login screen answers by loading the main menu, and the player
        // and cash should be set by then.
        RaiseIfHeard(s.onSuccessfulLogin);
        break;
      }
      case S::LoginFailed:
        // The body must be exactly one byte, the error id. An empty or longer one is logged and
        // dropped, and no event is raised for it.
        if (message.DataLength() != 1) {
          engine::LogWarning("Invalid LoginFailed Error data received.");
          break;
        }
        RaiseIfHeard<uint8_t>(s.onFailedLogin, message.Payload()[0]);
        break;
      case S::AddUserSuccess: RaiseIfHeard(s.onSuccessfulAddUser); break;
      case S::AddUserFailed:
        if (message.DataLength() != 1) {
          engine::LogWarning("Invalid AddUserFailed Error data received.");
          break;
        }
        RaiseIfHeard<uint8_t>(s.onFailedAddUser, message.Payload()[0]);
        break;
      case S::FbLinkerUser: {
        auto& store = engine::World::Current().settings();
        // Stored before the event, since Login answers it with Facebook_Login, which reads this
        // password from the settings.
        store.SetString(PrefKeys::password, BuildSettings::Current().linkedAccountPassword);
        store.Save();
        RaiseIfHeard(s.onFbLinkCall);
        break;
      }
      // Reads no body, so the player and cash already in GameManager stay as they are.
      case S::LoginSuccessAlready:
        s.IsLoggedIn = true;
        RaiseIfHeard(s.onSuccessfulLogin);
        break;
      default: break;
    }
  } catch (const net::ReadError& error) {
    engine::LogWarning("the login reply with tag " + std::to_string(tag) + " ended early (" + error.what() +
                       "); the rest of it is ignored");
  }
}

void LoginManager::Awake() {
  ServerClient* client = GameControl::Client();
  if (!client) {
    engine::LogWarning("LoginManager: there is no connection object to listen to; login replies are not handled");
    return;
  }
  // The callback captures nothing and calls a static method, so it holds no pointer to this
  // component. It still has to be removed in OnDestroy, or a later LoginManager on the same client
  // would have each reply handled twice.
  subscription_ = client->MessageReceived.Subscribe(
      [](ServerClient&, const net::MessageReceivedEventArgs& e) { OnDataHandler(e); });
}

void LoginManager::OnDestroy() { subscription_.Unsubscribe(); }

}  // namespace game
