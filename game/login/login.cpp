/*
 * Drives the sign-in screen as a set of reactions to events. Awake subscribes to the replies
 * raised by LoginManager and to the outcomes of fbWalaKaam, and Start then picks training, the
 * choice panel or an automatic sign-in. Requests go out through LoginManager, and their answers
 * come back later to LoadMainMenu, SuccessfulRegister, FailedLogin or FailedAddUser. The settings
 * store carries the name, password and account kind between those steps, so they have to be
 * written before the step that reads them.
 */
#include "game/login/login.hpp"

#include <random>

#include "crypto/crypto_error.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/utf8.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/game_control.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/pref_keys.hpp"
#include "game/login/fb_wala_kaam.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"
#include "game/scenes/scene_list.hpp"
#include "net/account_kind.hpp"
#include "net/failure_codes.hpp"
#include "sdk/social/social_sdk.hpp"

namespace game {

namespace {

// The stored login type and the register type hold an account kind.
constexpr int kGuest = static_cast<int>(net::AccountKind::Guest);
constexpr int kFacebook = static_cast<int>(net::AccountKind::Facebook);
constexpr int kPersonal = static_cast<int>(net::AccountKind::Personal);

// Kept in the current World and not in the component, so that a sign-out flagged in another scene
// is still there when the next Login wakes, and subscribers don't need a Login instance.
struct Statics {
  engine::Event<> onLoginScene;
  engine::Event<> OnOfflineModeCall;
  engine::Event<> onFBLoginCall;
  engine::Event<> onFBFrndAdd;
  bool signedOutByPlayer = false;
  std::mt19937 random{std::random_device{}()};
};
Statics& State() { return engine::World::Current().Static<Statics>(); }

engine::SettingsStore& Store() { return engine::World::Current().settings(); }
int GetInt(const char* key) { return Store().GetInt(key); }
std::string GetString(const char* key) { return Store().GetString(key); }
// Saves at once, so the value is already stored if the game ends while a reply is awaited.
void SetInt(const char* key, int value) {
  Store().SetInt(key, value);
  Store().Save();
}
void SetString(const char* key, const std::string& value) {
  Store().SetString(key, value);
  Store().Save();
}

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

std::string TextOf(const engine::Ref<engine::InputField>& field) { return field ? field->text() : std::string(); }

void Raise(engine::Event<>& e) {
  if (e.HasSubscribers()) e.Raise();
}

}  // namespace

engine::Event<>& Login::onLoginScene() { return State().onLoginScene; }
engine::Event<>& Login::OnOfflineModeCall() { return State().OnOfflineModeCall; }
engine::Event<>& Login::onFBLoginCall() { return State().onFBLoginCall; }
engine::Event<>& Login::onFBFrndAdd() { return State().onFBFrndAdd; }
bool& Login::SignedOutByPlayer() { return State().signedOutByPlayer; }

const engine::MessageTable& Login::Messages() const {
  static const engine::MessageTable table{
      {"LoginCall", &Login::LoginCall},       {"LoginButtonFunction", &Login::LoginButtonFunction},
      {"AddUser", &Login::AddUser},           {"Cancel", &Login::Cancel},
      {"OfflineMode", &Login::OfflineMode},   {"LogoutFunction", &Login::LogoutFunction},
      {"BackToChoice", &Login::BackToChoice},
  };
  return table;
}

// Must finish before Start, which branches on awaitingChoice_. The one shared sign-out flag is
// split into two here because they end at different times: awaitingChoice_ lasts until the first
// LoginCall, while afterLogout_ stays set until a stored guest is refused as unknown.
void Login::Awake() {
  GameManager& gm = GameManager::Instance();
  if (gm.isTrainingMode) Show(LoadingObj, true);
  gm.isGamePlay = false;
  gm.isMenuAd = false;
  // Taken up here, before any answer of the social bridge can reach the handlers below.
  if (SignedOutByPlayer()) {
    SignedOutByPlayer() = false;
    afterLogout_ = true;
    awaitingChoice_ = true;
  }
  // These callbacks capture this and sit in events that live outside the component, so each needs
  // its slot in subs_ for OnDestroy to release. A further subscription needs a larger array.
  subs_[0] = LoginManager::onSuccessfulLogin().Subscribe([this] { LoadMainMenu(); });
  subs_[1] = LoginManager::onFailedLogin().Subscribe([this](uint8_t id) { FailedLogin(id); });
  subs_[2] = LoginManager::onSuccessfulAddUser().Subscribe([this] { SuccessfulRegister(); });
  subs_[3] = LoginManager::onFailedAddUser().Subscribe([this](uint8_t id) { FailedAddUser(id); });
  subs_[4] = LoginManager::onFbLinkCall().Subscribe([this] { Facebook_Login(); });
  subs_[5] = fbWalaKaam::OnFailedFBLogin().Subscribe([this] { NotLoginFacebook(); });
  subs_[6] = fbWalaKaam::OnSucessfulFBRegister().Subscribe([this] {
    if (!awaitingChoice_) AddFacebook_Login();
  });
  subs_[7] = fbWalaKaam::OnSucessfulFBLogin().Subscribe([this] {
    if (awaitingChoice_) {
      engine::LogInfo("the social sign-in waits for the player's choice after signing out");
      return;
    }
    Facebook_Login();
  });
}

// Without this the events would go on calling into a destroyed screen after the scene changes.
void Login::OnDestroy() {
  for (auto& s : subs_) s.Unsubscribe();
}

// The training branch returns before anything can send a sign-in. Otherwise the fields are filled
// before CheckLoginTyper runs, because Personal_Login takes the password from the field and writes
// it back to the settings.
void Login::Start() {
  // The friend panel of the menus does not belong on this screen.
  if (engine::GameObject* friends = engine::GameObject::FindWithTag("friendsObj")) engine::Destroy(friends);
  Raise(onLoginScene());
  if (GameManager::Instance().isTrainingMode) {
    Show(LoadingObj, true);
    GoOffline();
    return;
  }
  // The field carries the guest password, which the re-send after an "already signed in" refusal
  // relies on for guests; a personal account gets back the password its player typed.
  std::string password = BuildSettings::Current().guestPassword;
  if (GetInt(PrefKeys::LoginType) == 3 && !GetString(PrefKeys::password).empty())
    password = GetString(PrefKeys::password);
  if (PasswordInput) PasswordInput->SetTextWithoutNotify(password);
  if (GetInt(PrefKeys::LoginType) == 3 && UsernameInput)
    UsernameInput->SetTextWithoutNotify(GetString(PrefKeys::username));
  Show(CancelButton, false);
  if (awaitingChoice_) {
    Show(LoginSelectionObj, true);
  } else if (GetInt(PrefKeys::firstLogin) != 0) {
    CheckLoginTyper();
  } else {
    Show(LoginSelectionObj, true);
  }
}

// Rechecked every frame, since the connection, the key and the typed text can each change on their
// own. Both buttons need all four conditions: a one-character name or password keeps them disabled
// even while connected. Without a client object they stay as they were.
void Login::Update() {
  ServerClient* client = GameControl::Client();
  if (!client) return;
  const bool usable = client->Connected() && engine::utf8::Length(TextOf(UsernameInput)) >= 2 &&
                      engine::utf8::Length(TextOf(PasswordInput)) >= 2 && Rsa::Key().has_value();
  if (LoginButton) LoginButton->interactable = usable;
  if (AddUserButton) AddUserButton->interactable = usable;
}

// The label is found by position: the first child of the overlay's first child. Reordering those
// children in the scene makes the status text go elsewhere or vanish. Returns null when the
// overlay is missing, the hierarchy is too shallow or that object has no Text.
engine::Text* Login::StatusLabel() const {
  if (!LoadingObj) return nullptr;
  engine::Transform& t = LoadingObj->transform();
  if (t.childCount() == 0 || t.GetChild(0)->childCount() == 0) return nullptr;
  return t.GetChild(0)->GetChild(0)->gameObject().GetComponent<engine::Text>();
}

std::string Login::StatusText() const {
  engine::Text* label = StatusLabel();
  return label ? label->text : std::string();
}

// Counterpart of LoginScreen: the form and the overlay swap places, so whichever of the two ran
// last decides what the player sees. The choice panel is not touched by either.
void Login::ConnectingScreen(const std::string& text) {
  Show(ControlPanel, false);
  Show(LoadingObj, true);
  if (engine::Text* label = StatusLabel()) label->text = text;
}

void Login::LoginScreen(const std::string& text1, engine::Color textColor) {
  Show(LoadingObj, false);
  if (ConnectionText) ConnectionText->text.clear();
  if (FeedbackText) {
    FeedbackText->text = text1;
    FeedbackText->color = textColor;
  }
  Show(CancelButton, false);
  Show(ControlPanel, true);
}

// Leaves ControlPanel alone; ConnectingScreen has already hidden it for any request sent from
// here.
void Login::NotLoginError() {
  Show(LoadingObj, false);
  Show(LoginSelectionObj, true);
}

void Login::NotLoginFacebook() {
  NotLoginError();
  if (ChoiceText) ChoiceText->text = fbWalaKaam::LastFailure();
}

// Runs send at once, so lambdas may capture the caller's locals by reference. Only CryptoError is
// handled; any other exception passes through to the caller. After a failure the caller carries on
// with its next statement.
template <class F>
void Login::Request(F&& send) {
  try {
    send();
  } catch (const crypto::CryptoError& e) {
    engine::LogError(std::string("the request could not be encrypted: ") + e.what());
    LoginScreen(kServerFailed, kYellow);
  }
}

void Login::CheckLoginTyper() {
  switch (GetInt(PrefKeys::LoginType)) {
    case kGuest: Guest_Login(); break;
    case kPersonal: Personal_Login(); break;
    // The bridge signs in by itself when it starts and then reports a known user.
    case kFacebook: ConnectingScreen("Connecting Facebook..."); break;
    default:
      // An account marker without a kind (an offline start stored it): let the player choose.
      Show(LoginSelectionObj, true);
      break;
  }
}

// Name and password come from the settings and the build, not from the form, so a retry works
// whatever the fields hold.
void Login::Guest_Login() {
  ConnectingScreen("Connecting User...");
  SetInt(PrefKeys::LoginType, kGuest);
  Request([] { LoginManager::Login(GetString(PrefKeys::username), BuildSettings::Current().guestPassword, "notFb"); });
}

// The password is copied from the field into the settings and then read back for the request, but
// the name is taken from the settings alone. A caller with a newly typed name must store it first,
// as LoginButtonFunction does.
void Login::Personal_Login() {
  ConnectingScreen("Connecting User...");
  SetString(PrefKeys::password, TextOf(PasswordInput));
  SetInt(PrefKeys::LoginType, kPersonal);
  Request([] { LoginManager::Login(GetString(PrefKeys::username), GetString(PrefKeys::password), "notFb"); });
}

// The social id serves as both the user name and the linked id. The password is the stored one, so
// AddFacebook_Login or the FbLinkerUser reply has to put the linked password there beforehand.
void Login::Facebook_Login() {
  ConnectingScreen("Connecting Facebook...");
  const std::string fbId = GameManager::Instance().MyFbId;
  Request([&] { LoginManager::Login(fbId, GetString(PrefKeys::password), fbId); });
  // Reached even when encryption failed, because Request catches that error itself. LoadMainMenu
  // and FailedLogin read this kind to decide how to treat the answer.
  SetInt(PrefKeys::LoginType, kFacebook);
}

void Login::LoginButtonFunction() {
  SetString(PrefKeys::username, TextOf(UsernameInput));
  ConnectingScreen("Connecting...");
  Personal_Login();
}

void Login::LoginAuto() {
  // The watchdog's internet check goes here once the watchdog sits on the connection object; a
  // loopback server needs none.
  ConnectingScreen("Connecting...");
  Personal_Login();
}

// Waits as a coroutine, so the overlay keeps running during the delay. The account kind is read
// after the wait and not before it.
engine::Routine Login::LoginAutoLater() {
  co_await engine::Wait(kAlreadySignedInRetryDelay);
  // A Facebook-linked account signs in with its own name and password, not with the form's.
  if (GetInt(PrefKeys::LoginType) == 2) {
    Facebook_Login();
  } else {
    LoginAuto();
  }
}

// Different pairs can join into the same name: 20 and 5500 give "Guest205500", and so do 205 and
// 500. A clash with an existing account comes back as NameTaken, and FailedAddUser calls this
// again for a new draw. The name is stored before the request because Guest_Login reads it from
// the settings once the account exists.
void Login::AddGuest_Login() {
  ConnectingScreen("Creating User...");
  std::uniform_int_distribution<int> first(20, 3999), second(500, 5999);
  auto& random = State().random;
  const int a = first(random);
  const int b = second(random);
  const std::string name = "Guest" + std::to_string(a) + std::to_string(b);
  SetString(PrefKeys::username, name);
  GameManager::Instance().RegisterType = kGuest;
  Request([&] { LoginManager::AddUser(name, BuildSettings::Current().guestPassword, "notfb", 50000, name); });
}

// RegisterType is set before sending, since SuccessfulRegister and FailedAddUser use it to tell
// which kind of account the answer belongs to. The typed name also becomes the display name, and
// 50000 is the starting cash.
void Login::AddPersonal_Login() {
  ConnectingScreen("Creating User...");
  GameManager::Instance().RegisterType = kPersonal;
  const std::string name = TextOf(UsernameInput);
  const std::string password = TextOf(PasswordInput);
  SetString(PrefKeys::username, name);
  SetString(PrefKeys::password, password);
  Request([&] { LoginManager::AddUser(name, password, "notfb", 50000, name); });
}

void Login::AddUser() {
  ConnectingScreen("Creating User...");
  const std::string name = TextOf(UsernameInput);
  // Only the first character counts: "7abc" is refused here, "abc7" is sent. An empty name skips
  // the test, which also guards the access to name[0].
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
    // Such names are kept for Facebook-linked accounts, whose names are ids.
    engine::LogInfo("a user name that begins with a digit is not sent for creation");
    LoginScreen(kNameBeginsWithDigit, kYellow);
    return;
  }
  AddPersonal_Login();
}

// Stores the linked password before sending, because the sign-in that follows a successful
// creation reads it from the settings. The display name falls back to the id when no social name
// is known, and the starting cash is 100000.
void Login::AddFacebook_Login() {
  ConnectingScreen("Creating Facebook User...");
  GameManager& gm = GameManager::Instance();
  const std::string linked = BuildSettings::Current().linkedAccountPassword;
  SetString(PrefKeys::username, gm.MyFbId);
  SetString(PrefKeys::password, linked);
  gm.RegisterType = kFacebook;
  const std::string fbId = gm.MyFbId;
  const std::string display = gm.FbName.value_or(fbId);
  Request([&] { LoginManager::AddUser(fbId, linked, fbId, 100000, display); });
}

// Sends nothing to the game server itself. The request follows when fbWalaKaam reports a sign-in
// or a new user; a failure leads to NotLoginFacebook.
void Login::LoginFacebookFirst() {
  ConnectingScreen("Login FaceBook...");
  Raise(onFBLoginCall());
}

void Login::LoginCall(int call) {
  Show(LoginSelectionObj, false);
  // Has to be cleared before LoginFacebookFirst raises its event, otherwise the handlers from
  // Awake would still discard the social answer.
  awaitingChoice_ = false;
  if (ChoiceText) ChoiceText->text.clear();
  const int stored = GetInt(PrefKeys::LoginType);
  if (afterLogout_ && call != kFacebook && sdk::social::SocialSdk::Current().IsLoggedIn()) {
    // The SDK would sign its remembered user in again at the next start, over the account chosen
    // here.
    engine::LogInfo("the player left the social account for another kind; the social SDK signs out");
    sdk::social::SocialSdk::Current().LogOut();
  }
  switch (call) {
    case kGuest:
      // The stored guest is reused only after a sign-out, with the same kind chosen again and a
      // name on record. In other cases a new guest is created and its name replaces the stored
      // one.
      if (afterLogout_ && stored == kGuest && !GetString(PrefKeys::username).empty()) {
        Guest_Login();
      } else {
        AddGuest_Login();
      }
      break;
    case kFacebook: LoginFacebookFirst(); break;
    case kPersonal:
      // A new personal account starts with empty fields, not with the guest password; after a
      // sign-out the stored name and password are still in the fields.
      if (!(afterLogout_ && stored == kPersonal) && PasswordInput) PasswordInput->SetTextWithoutNotify("");
      if (FeedbackText) FeedbackText->text.clear();
      Show(ControlPanel, true);
      break;
    default: engine::LogWarning("LoginCall with an unknown choice " + std::to_string(call)); break;
  }
}

void Login::BackToChoice() {
  Show(ControlPanel, false);
  Show(LoginSelectionObj, true);
}

// RegisterType, left by the method that sent the creation request, becomes the stored LoginType
// before CheckLoginTyper branches on it. Zeroing AddFbFrndServer makes LoadMainMenu raise
// onFBFrndAdd for a Facebook account.
void Login::SuccessfulRegister() {
  SetInt(PrefKeys::AddFbFrndServer, 0);
  SetInt(PrefKeys::firstLogin, 1);
  const int kind = GameManager::Instance().RegisterType;
  SetInt(PrefKeys::LoginType, kind);
  if (kind == kFacebook) Facebook_Login();
  // A guest signs in with its stored name, a personal account with the password still in the
  // field; a Facebook account's request has gone out above and only the status shows.
  CheckLoginTyper();
}

// Also reached from OfflineMode without any server reply, so firstLogin can be set while no
// LoginType is stored. CheckLoginTyper's default case covers that at the next start.
void Login::LoadMainMenu() {
  alreadySignedInRetries_ = 0;
  GameManager& gm = GameManager::Instance();
  if (GetInt(PrefKeys::LoginType) == 2) {
    gm.isFbLogin = true;
    if (GetInt(PrefKeys::AddFbFrndServer) == 0) Raise(onFBFrndAdd());
  } else {
    gm.isFbLogin = false;
  }
  SetInt(PrefKeys::firstLogin, 1);
  engine::World::Current().scenes().Load(SceneIndex::MainMenu);
}

// Facebook and personal accounts go straight to the handling by error id. A guest does so only
// once isStartLogin exceeds 2: counting from 0, three refusals are each answered by another
// Guest_Login whatever the error, and the fourth is examined here.
void Login::FailedLogin(uint8_t errorId) {
  GameManager& gm = GameManager::Instance();
  const int kind = GetInt(PrefKeys::LoginType);
  // A personal account is not retried: its password will not change by itself, and the player
  // must be able to type it again.
  if (gm.isStartLogin > 2 || kind == kFacebook || kind == kPersonal) {
    if (errorId == net::LoginFailedCodes::AlreadySignedIn) {
      // The increment comes before the comparison, so with a limit of 5 the first five refusals
      // each schedule a retry and the sixth shows the message. The count restarts on that message,
      // on another error handled here and on a successful sign-in.
      if (++alreadySignedInRetries_ > kMaxAlreadySignedInRetries) {
        alreadySignedInRetries_ = 0;
        LoginScreen(kSignedInElsewhere, kYellow);
        return;
      }
      StartCoroutine(LoginAutoLater());
      return;
    }
    alreadySignedInRetries_ = 0;
    if (errorId == net::LoginFailedCodes::UnknownNameOrPassword) {
      if (kind == kFacebook) {
        // With firstLogin back at 0, the next start shows the choice panel instead of trying the
        // unknown account again.
        SetInt(PrefKeys::firstLogin, 0);
        SetInt(PrefKeys::AddFbFrndServer, 0);
        NotLoginError();
      } else if (kind == kGuest) {
        afterLogout_ = false;  // the stored guest is gone: the next choice makes a new one
        NotLoginError();
      } else {
        if (UsernameInput) UsernameInput->SetTextWithoutNotify(GetString(PrefKeys::username));
        if (PasswordInput) PasswordInput->SetTextWithoutNotify("");
        LoginScreen(kUnknownCombination, kYellow);
      }
      return;
    }
    Show(LoadingObj, false);
    // Looks at the kind last sent for creation, not at the stored LoginType: 1 and 2 return to the
    // choice panel, other values to the form.
    if (gm.RegisterType == 1 || gm.RegisterType == 2) {
      Show(LoginSelectionObj, true);
    } else {
      LoginScreen(kServerFailed, kYellow);
    }
    return;
  }
  // The automatic retry window after start-up.
  gm.isStartLogin += 1;
  if (kind == kGuest) Guest_Login();
}

void Login::FailedAddUser(uint8_t errorId) {
  if (errorId == net::AddUserFailedCodes::FbIdLinked) {
    NotLoginError();
    return;
  }
  if (errorId == net::AddUserFailedCodes::NameNotAllowed) {
    LoginScreen(kNameNotAllowed, kYellow);
    return;
  }
  if (errorId == net::AddUserFailedCodes::NameTaken) {
    // A personal account stays on this message. For a guest or Facebook account the calls below
    // replace it with the connecting overlay straight away.
    LoginScreen(kNameTaken, kYellow);
    const int kind = GameManager::Instance().RegisterType;
    if (kind == kGuest) {
      AddGuest_Login();
    } else if (kind == kFacebook) {
      // The Facebook account exists already: sign in with it.
      SetInt(PrefKeys::LoginType, kFacebook);
      SetInt(PrefKeys::firstLogin, 1);
      Facebook_Login();
    }
    return;
  }
  LoginScreen(kServerFailed, kYellow);
}

// Changes the screen only. A request already sent is not withdrawn, and its answer still reaches
// the handlers.
void Login::Cancel() { LoginScreen(kEnterCredentials, engine::Color::white()); }

void Login::OfflineMode() {
  ConnectingScreen("Starting...");
  LoadMainMenu();
}

void Login::LogoutFunction() { LoginManager::Logout(); }

// The connection is closed before the event is raised, so subscribers run with the client already
// told to close.
void Login::GoOffline() {
  if (ServerClient* client = GameControl::Client()) client->Close();
  Show(LoadingObj, true);
  Raise(OnOfflineModeCall());
  engine::World::Current().scenes().Load(SceneIndex::Race);
}

}  // namespace game
