/*
 * Connects the game to the social SDK: sign-in, profile, friend list and screenshot sharing. The
 * first bridge to wake stays alive across scenes and listens to the Login events. A sign-in runs
 * from login to GetName, whose answer fills GameManager and raises either the login or the
 * register event; a failure on that path goes through Failed instead. Friend list and sharing
 * problems are only logged. The events and flags live in the world rather than in the component,
 * so the static methods and their callbacks need no live bridge.
 */
#include "game/login/fb_wala_kaam.hpp"

#include "base/png_codec.hpp"
#include "engine/core/application.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/json/json_reader.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/login/login.hpp"
#include "sdk/social/social_sdk.hpp"

namespace game {

using engine::JsonReader;
using engine::JsonValue;
using sdk::social::SocialSdk;

namespace {

struct Statics {
  engine::Ref<fbWalaKaam> instanceRef;
  engine::Event<> OnSucessfulFBLogin;
  engine::Event<> OnSucessfulFBRegister;
  engine::Event<> OnFailedFBLogin;
  engine::Event<const std::vector<FriendProperties>&> AddFbFrndDb;
  // The start-up checks may both ask for the name; one answer serves them.
  bool nameRequested = false;
  // Only a failure writes this; a later success leaves the old text in place.
  std::string lastFailure;
};
Statics& State() { return engine::World::Current().Static<Statics>(); }

engine::SettingsStore& Store() { return engine::World::Current().settings(); }

void Raise(engine::Event<>& e) {
  if (e.HasSubscribers()) e.Raise();
}

// Logs what went wrong and tells the sign-in screen, with the reason the player is shown.
void Failed(const std::string& shown, const std::string& logged) {
  engine::LogWarning("social sign-in failed: " + logged);
  // The text must be stored before the event is raised, because listeners read it through
  // LastFailure.
  State().lastFailure = shown;
  Raise(State().OnFailedFBLogin);
}

// An SDK error as the player reads it: one line of bounded length.
std::string Readable(std::string text) {
  // The cast matters where char is signed: bytes of a non-ASCII character would be negative there,
  // compare below 0x20 and be blanked.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  constexpr size_t kMax = 120;
  if (text.size() > kMax) {
    // The limit counts bytes, without the dots. If a two-byte character occupies bytes 119 and
    // 120, text[120] is a continuation byte, so the cut steps back to 119 and drops the whole
    // character.
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    text = text.substr(0, cut) + "...";
  }
  return text;
}

// A member as text (ids may come as numbers); empty when it is absent.
std::string MemberText(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.Get(key);
  if (!v || v->isNull()) return {};
  if (v->isString()) return v->asString();
  // A numeric id 1234 becomes the text "1234". Objects and arrays also come back as their JSON
  // text.
  return v->Dump();
}

// The answer as a JSON object, or nothing.
std::optional<JsonValue> ObjectOf(const std::string& text) {
  auto parsed = JsonReader::Parse(text);
  if (!parsed || !parsed->isObject()) return std::nullopt;
  return *parsed;
}

}  // namespace

engine::Ref<fbWalaKaam>& fbWalaKaam::instanceRef() { return State().instanceRef; }
engine::Event<>& fbWalaKaam::OnSucessfulFBLogin() { return State().OnSucessfulFBLogin; }
engine::Event<>& fbWalaKaam::OnSucessfulFBRegister() { return State().OnSucessfulFBRegister; }
engine::Event<>& fbWalaKaam::OnFailedFBLogin() { return State().OnFailedFBLogin; }
const std::string& fbWalaKaam::LastFailure() { return State().lastFailure; }
engine::Event<const std::vector<FriendProperties>&>& fbWalaKaam::AddFbFrndDb() { return State().AddFbFrndDb; }

const engine::MessageTable& fbWalaKaam::Messages() const {
  static const engine::MessageTable table{{"share", &fbWalaKaam::share}, {"OffOnlineMode", &fbWalaKaam::OffOnlineMode}};
  return table;
}

void fbWalaKaam::Awake() {
  auto& live = instanceRef();
  if (!live) {
    live = this;
    engine::DontDestroyOnLoad(&gameObject());
  } else {
    // Destruction waits for the end of the frame, so the copy still runs the lines below. That
    // works because login and OnInitComplete are static and use no member of the copy.
    engine::Destroy(&gameObject());
  }
  SocialSdk& sdk = SocialSdk::Current();
  sdk.Init([] { OnInitComplete(); });
  if (sdk.IsLoggedIn() && Store().GetInt(PrefKeys::LoginType) == 2) login();
}

void fbWalaKaam::Start() {
  // A copy removes itself at the end of this frame; only the live bridge listens.
  if (instanceRef().get() != this) return;
  subs_[0] = Login::onFBLoginCall().Subscribe([] { login(); });
  subs_[1] = Login::onFBFrndAdd().Subscribe([] { GetFrndList(); });
  // This handler holds `this`, so OnDestroy has to drop the subscription before the object goes
  // away.
  subs_[2] = Login::OnOfflineModeCall().Subscribe([this] { OffOnlineMode(); });
  // "notfb" stands for having no social id; GetFbPic shows the default picture for it.
  GameManager::Instance().MyFbId = "notfb";
}

void fbWalaKaam::OnDestroy() {
  for (auto& s : subs_) s.Unsubscribe();
}

void fbWalaKaam::OnInitComplete() {
  SocialSdk& sdk = SocialSdk::Current();
  engine::SettingsStore& store = Store();
  // A player whose stored sign-in was social but whom the SDK no longer knows is signed in again
  // without being asked by the game. With a user present only the profile is read; in other cases
  // nothing starts.
  if (!sdk.IsLoggedIn() && store.GetInt(PrefKeys::firstLogin) == 1 && store.GetInt(PrefKeys::LoginType) == 2) {
    login();
  } else if (sdk.IsLoggedIn()) {
    GetName();
  }
  engine::LogInfo(std::string("FB Init - ") + (sdk.IsInitialized() ? "True" : "False"));
}

void fbWalaKaam::login() {
  SocialSdk& sdk = SocialSdk::Current();
  if (sdk.IsLoggedIn()) {
    GetName();
    return;
  }
  // The answer is checked in a fixed order: none at all, an error, a cancel, then unreadable
  // content. Each of these ends in Failed, so the sign-in screen hears about it. A good answer
  // raises nothing yet; GetName reports the success.
  sdk.LogInWithReadPermissions({"public_profile"}, [](const std::optional<sdk::social::LoginResult>& result) {
    if (!result) {
      Failed("Facebook could not be reached. Try again later.", "no answer from the social network");
      return;
    }
    if (!result->error.empty()) {
      Failed("Facebook sign-in failed: " + Readable(result->error), result->error);
      return;
    }
    if (result->cancelled) {
      Failed("Facebook sign-in was cancelled.", "cancelled");
      return;
    }
    auto answer = result->rawResult.empty() ? std::nullopt : ObjectOf(result->rawResult);
    if (!answer || MemberText(*answer, "user_id").empty()) {
      Failed("Facebook sent an answer the game cannot read.", "the sign-in answer has no user id");
      return;
    }
    // A first value from the sign-in answer; GetName replaces it with the id of the profile
    // answer.
    GameManager::Instance().MyFbId = MemberText(*answer, "user_id");
    GetName();
  });
}

void fbWalaKaam::GetName() {
  if (State().nameRequested) return;
  // Set before the request, so that a callback running inside the API call could still clear it.
  State().nameRequested = true;
  SocialSdk::Current().API("/me?fields=name,id", sdk::social::HttpMethod::Get, [](const sdk::social::GraphResult& r) {
    // Cleared before the checks, since each of them may return early; a flag left set would block
    // every later name request.
    State().nameRequested = false;
    if (!r.error.empty()) {
      Failed("Facebook did not send your profile: " + Readable(r.error), "reading the name: " + r.error);
      return;
    }
    // The user may have signed out while the request was under way.
    if (!SocialSdk::Current().IsLoggedIn()) {
      Failed("Facebook sign-in did not complete. Try again.", "the name arrived while no user is signed in");
      return;
    }
    auto answer = ObjectOf(r.rawResult);
    if (!answer || MemberText(*answer, "id").empty()) {
      Failed("Facebook sent an answer the game cannot read.", "the name answer is not an object with an id");
      return;
    }
    GameManager& gm = GameManager::Instance();
    // Only the id is required: an answer without a name still counts as success and leaves FbName
    // empty.
    gm.FbName = MemberText(*answer, "name");
    gm.MyFbId = MemberText(*answer, "id");
    // Any stored value but 0 means the device already has an account, so the login event follows;
    // 0 or a missing account leads to registration.
    if (Store().GetInt(PrefKeys::firstLogin) != 0) {
      Raise(State().OnSucessfulFBLogin);
    } else {
      Raise(State().OnSucessfulFBRegister);
    }
  });
}

// Walks friends, then data, and makes one entry per object in that array. A missing or misshapen
// friends or data member gives an empty list, which differs from the empty optional returned for
// text that is no JSON object. An entry without id or name is kept with empty text.
std::optional<std::vector<FriendProperties>> fbWalaKaam::ParseFriends(const std::string& text) {
  auto answer = ObjectOf(text);
  if (!answer) return std::nullopt;
  std::vector<FriendProperties> out;
  const JsonValue* friends = answer->Get("friends");
  const JsonValue* data = friends && friends->isObject() ? friends->Get("data") : nullptr;
  if (data && data->isArray()) {
    for (const JsonValue& entry : data->items()) {
      if (!entry.isObject()) continue;
      out.push_back({MemberText(entry, "id"), MemberText(entry, "name"), "FbLogin"});
    }
  }
  return out;
}

void fbWalaKaam::GetFrndList() {
  SocialSdk& sdk = SocialSdk::Current();
  if (Store().GetInt(PrefKeys::fnd) == 0) {
    sdk.LogInWithReadPermissions({"user_friends"}, [](const std::optional<sdk::social::LoginResult>& r) {
      if (r && r->error.empty() && !r->cancelled && !r->rawResult.empty()) {
        // Stored only after a sign-in answer without error or cancel, so a player who declines is
        // asked again on the next call.
        Store().SetInt(PrefKeys::fnd, 1);
        Store().Save();
      }
    });
  }
  // The friend query does not wait for the permission answer.
  sdk.API("/me?fields=friends.fields(name,id,picture)", sdk::social::HttpMethod::Get,
          [](const sdk::social::GraphResult& r) {
            if (!r.error.empty()) {
              engine::LogWarning("reading the social friends failed: " + r.error);
              return;
            }
            auto friends = ParseFriends(r.rawResult);
            if (!friends) {
              engine::LogWarning("the social friend answer is not a JSON object");
              return;
            }
            auto& event = State().AddFbFrndDb;
            // The list is passed by reference and ends with this callback; a listener that keeps
            // it must copy it. An empty list is raised too.
            if (event.HasSubscribers()) event.Raise(*friends);
          });
}

void fbWalaKaam::OffOnlineMode() { engine::Destroy(&gameObject()); }

void fbWalaKaam::share() { StartCoroutine(ShareAtEndOfFrame()); }

engine::Routine fbWalaKaam::ShareAtEndOfFrame() {
  // The capture has to wait until the frame is drawn; share may be called in the middle of it.
  co_await engine::EndOfFrame();
  engine::TexturePtr frame = engine::Application::CaptureScreenshot();
  std::string error;
  auto png = base::PngCodec::Encode(frame->width(), frame->height(), frame->pixels(), false, &error);
  if (!png) {
    engine::LogWarning("the screenshot could not be shared: " + error);
    co_return;
  }
  sdk::social::FormData form;
  form.files.push_back({"image", "InteractiveConsole.png", "image/png", std::move(*png)});
  form.fields.emplace_back("message", kShareMessage);
  SocialSdk::Current().API(
      "me/photos", sdk::social::HttpMethod::Post,
      [](const sdk::social::GraphResult& r) {
        if (!r.error.empty()) {
          engine::LogWarning("sharing the screenshot failed: " + r.error);
        } else {
          engine::LogInfo("screenshot shared: " + r.rawResult);
        }
      },
      &form);
}

}  // namespace game
