/*
 * Carries friends' messages both ways. Outgoing: FriendListing's events, subscribed in Awake, fill
 * the public fields, and SendRelay turns them into a relay address that is fetched at once, kept
 * until the token arrives, or dropped. Incoming: the handlers given to the push service in Start
 * log the notification, show it in extraMessage and pass it through RaiseIfKeyed to one static
 * event. Start also asks for the channel token if the player is signed in and none is held.
 * OnDestroy undoes the subscriptions, the handlers and a token fetched here.
 */
#include "game/friends/os_wala_kaam.hpp"

#include <nlohmann/json.hpp>

#include "crypto/base64.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/web/url.hpp"
#include "engine/web/web_request.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/friends/friend_info.hpp"
#include "game/friends/friend_layout_group.hpp"
#include "game/friends/friend_listing.hpp"
#include "game/friends/push_service.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"

namespace game {

namespace {

// The event lives in the current world, not in the component, so a listener can subscribe whether
// or not an osWalaKaam exists.
struct Statics {
  engine::Event<const std::string&, const std::string&, const std::string&> onFbFriendReceiveOpen;
};
Statics& State() { return engine::World::Current().Static<Statics>(); }

constexpr int kGuest = 1;

std::string DataJson(const std::map<std::string, std::string>& data) { return nlohmann::json(data).dump(); }

// n.additionalData must not be null; both handlers check it first. Without both a key and a value
// nothing is raised. For example, key "1" with value "Bob_12" from sender "77" raises (body, "1",
// "Bob_12") if 77 is a friend; with key "2" the sender is not looked at.
void RaiseIfKeyed(const sdk::push::Notification& n) {
  const auto& data = *n.additionalData;
  auto key = data.find("key");
  auto value = data.find("value");
  if (key == data.end() || value == data.end()) return;
  // Invitations and greetings come through the relay, which names the sending account: only a
  // friend's are shown.
  if (key->second == "1" || key->second == "4") {
    auto sender = data.find("sender");
    if (sender == data.end() || !FriendLayoutGroup::IsFriend(sender->second)) {
      engine::LogWarning("a notification with the code " + key->second + " from " +
                         (sender == data.end() ? std::string("an unnamed sender") : "account " + sender->second) +
                         ", who is not a friend, is ignored");
      return;
    }
  }
  auto& event = State().onFbFriendReceiveOpen;
  if (event.HasSubscribers()) event.Raise(n.body, key->second, value->second);
}

// The callback captures nothing, so the request is given no owner (nullptr), unlike the token
// request, whose callback writes to the component.
void GetWithToken(const std::string& url, const std::string& token) {
  engine::WebRequestOptions options;
  options.headers.emplace_back("Authorization", "Bearer " + token);
  engine::WebRequest::Get(
      url, [](const engine::WebResponse& r) { engine::LogInfo("relay: " + (r.isError ? r.error : r.text)); }, nullptr,
      options);
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Text made of blanks alone ends here, as substr would throw on npos. Otherwise " ab" and a line
  // end give b = 1 and a last index of 2, so the two characters "ab" are kept.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

engine::Event<const std::string&, const std::string&, const std::string&>& osWalaKaam::onFbFriendReceiveOpen() {
  return State().onFbFriendReceiveOpen;
}

std::string osWalaKaam::RelayUrl(const std::string& webBase, const std::string& tago, const std::string& msgo,
                                 int32_t maqsad, const std::string& mago) {
  using engine::Url;
  // The script name is joined on directly, so webBase must end in a slash. Unescaped, a name such
  // as "A&B" would cut the msgo value short at the A; escaped it travels as A%26B.
  return webBase + "gallopra.php?tago=" + Url::EscapeDataString(tago) + "&msgo=" + Url::EscapeDataString(msgo) +
         "&wtag=fbid&maqsad=" + std::to_string(maqsad) + "&mago=" + Url::EscapeDataString(mago);
}

void osWalaKaam::Awake() {
  join_ = FriendListing::onFbFriendJoinRequest().Subscribe(
      [this](const std::string& other, const std::string& mine, const std::string& name, const std::string& msg,
             int32_t code) { SendNofication(other, mine, name, msg, code); });
  online_ = FriendListing::TellFriendOnline().Subscribe(
      [this](const std::string& other, const std::string& msg, int32_t code) { FrndOnlineNoti(other, msg, code); });
}

void osWalaKaam::Start() {
  sdk::push::PushSdk& push = PushService::Current();
  // Both handlers capture this, which is why OnDestroy has to replace them.
  push.Init(
      BuildSettings::Current().pushAppId, [this](const sdk::push::Notification& n) { HandleNotificationReceived(n); },
      [this](const sdk::push::Notification& n) { HandleNotificationOpened(n); });
  push.SetForegroundDisplay(sdk::push::ForegroundDisplay::None);
  push.EndInit();
  // Senders address a friend by the account id the friend list holds, so the device is tagged
  // with the same id.
  const GameManager& gm = GameManager::Instance();
  if (gm.MyPlayer && !gm.MyPlayer->DbRegId.empty()) push.SendTag("fbid", gm.MyPlayer->DbRegId);
  // The token is kept in the world, so one that is already there is used again. fetchedToken_ then
  // stays false and OnDestroy leaves that token in place.
  if (LoginManager::IsLoggedIn() && PushService::Token().empty()) FetchToken();
}

void osWalaKaam::Update() { PushService::Current().Pump(); }

void osWalaKaam::OnDestroy() {
  join_.Unsubscribe();
  online_.Unsubscribe();
  // The service keeps no handler of this component: what arrives before the next set-up is dropped.
  PushService::Current().Init(BuildSettings::Current().pushAppId, {}, {});
  // The panel goes at sign-out: the token belonged to the account that signed out.
  if (fetchedToken_) PushService::SetToken("");
}

// Posts the user name and the encrypted password and keeps the trimmed answer as the token. For a
// guest the build's guest password is used instead of a stored one.
void osWalaKaam::FetchToken() {
  const std::string user = engine::Prefs::GetString(PrefKeys::username);
  const std::string password = engine::Prefs::GetInt(PrefKeys::LoginType) == kGuest
                                   ? BuildSettings::Current().guestPassword
                                   : engine::Prefs::GetString(PrefKeys::password);
  std::string pass;
  try {
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(password.data()), password.size());
    pass = crypto::Base64::Encode(Rsa::Encrypt(bytes));
  } catch (const std::exception& e) {
    // Neither flag is set yet, so SendRelay drops later sends instead of queueing them for a token
    // that is not coming.
    engine::LogWarning(std::string("no notification token was asked for: the password cannot be encrypted (") +
                       e.what() + ")");
    return;
  }
  fetchedToken_ = true;
  fetching_ = true;
  // Base64 can contain +, / and =; an unescaped + would be read as a space in a form body.
  const std::string body =
      "user=" + engine::Url::EscapeDataString(user) + "&pass=" + engine::Url::EscapeDataString(pass);
  engine::WebRequest::PostBody(
      BuildSettings::Current().webBaseUrl + "push_token.php", body, "application/x-www-form-urlencoded",
      [this](const engine::WebResponse& r) {
        fetching_ = false;
        const std::string token = Trimmed(r.text);
        if (r.isError || token.empty()) {
          engine::LogWarning("the web service gave no notification token (" + (r.isError ? r.error : "empty answer") +
                             "); friends' notifications are not available");
          waiting_.clear();
          return;
        }
        PushService::SetToken(token);
        // The queue is emptied into a local list before sending; clear() makes sure the moved-from
        // member is empty.
        std::vector<std::string> waiting = std::move(waiting_);
        waiting_.clear();
        for (const auto& url : waiting) GetWithToken(url, token);
      },
      this);
}

// The name that arrives with the event is ignored in favour of FriendInfo::SenderName(). The
// fields hold only the latest send: the next one overwrites them.
void osWalaKaam::SendNofication(const std::string& otherFbId, const std::string& myFbid, const std::string& /*myname*/,
                                const std::string& info, int32_t code) {
  friendFBid = otherFbId;
  myName = FriendInfo::SenderName();
  myFBid = myFbid;
  msgo = "Hi, " + myName + " Challenge you for game... ";
  maqsad = code;
  // The invitation's join information goes as it is; the inviter's name is already in it.
  JoinInfo = info;
  SendRelay();
}

void osWalaKaam::FrndOnlineNoti(const std::string& otherFbId, const std::string& info, int32_t code) {
  friendFBid = otherFbId;
  myName = FriendInfo::SenderName();
  msgo = "Hi, " + myName + " is Online...";
  maqsad = code;
  // For the name Bob and the info "77" the relay gets "Bob_77".
  JoinInfo = myName + "_" + info;
  SendRelay();
}

void osWalaKaam::SendRelay() {
  // Built before the token is looked at: a queued send keeps its own address although the fields
  // change with the next one.
  const std::string url = RelayUrl(BuildSettings::Current().webBaseUrl, friendFBid, msgo, maqsad, JoinInfo);
  const std::string& token = PushService::Token();
  if (token.empty()) {
    // Waiting makes sense only while a token request is running. With 32 addresses queued, the
    // 33rd is dropped.
    if (!fetching_ || waiting_.size() >= kMaxWaitingSends) {
      engine::LogWarning("a notification to " + friendFBid + " was not sent: there is no notification token");
      return;
    }
    waiting_.push_back(url);
    return;
  }
  GetWithToken(url, token);
}

void osWalaKaam::HandleNotificationReceived(const sdk::push::Notification& n) {
  engine::LogInfo("GameControllerExample:HandleNotificationReceived: " + n.body);
  engine::LogInfo("displayType: " + std::to_string(n.displayType));
  std::string status = "Notification received with text: " + n.body;
  if (!n.additionalData) {
    engine::LogInfo("[HandleNotificationReceived] Additional Data == null");
    if (extraMessage) extraMessage->text = status + "\n Additional Data == null";
    return;
  }
  const std::string json = DataJson(*n.additionalData);
  engine::LogInfo("[HandleNotificationReceived] message " + n.body + ", additionalData: " + json);
  if (extraMessage) extraMessage->text = n.body + ", additionalData: " + json;
  RaiseIfKeyed(n);
}

void osWalaKaam::HandleNotificationOpened(const sdk::push::Notification& n) {
  engine::LogInfo("GameControllerExample:HandleNotificationOpened: " + n.body);
  if (extraMessage) extraMessage->text = "Notification opened with text: " + n.body;
  if (n.additionalData)
    engine::LogInfo("[HandleNotificationOpened] message " + n.body +
                    ", additionalData: " + DataJson(*n.additionalData));
  else engine::LogInfo("[HandleNotificationOpened] Additional Data == null");
  // Comes after the plain text above, so that a pressed button's id is what stays in the message.
  if (!n.actionId.empty() && extraMessage) extraMessage->text = "Pressed ButtonId: " + n.actionId;
  if (n.additionalData) RaiseIfKeyed(n);
}

}  // namespace game
