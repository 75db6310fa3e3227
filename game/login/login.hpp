#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/color.hpp"

namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
}  // namespace engine

namespace game {

// The sign-in screen. On the first start on a device the player picks a kind of account on the
// choice panel (guest, Facebook, personal); on every later start the screen signs in by itself
// with the kind stored in the settings. While a request is under way a connecting overlay shows a
// status text; refusals become messages on the form, a return to the choice panel or a retry; a
// confirmed sign-in loads the main menu. When a training ride was chosen it closes the connection
// and goes straight to the race scene.
class Login : public engine::Component {
 public:
  // Messages on the form.
  static constexpr const char* kUnknownCombination = "Username/Password Combination unknown";
  static constexpr const char* kServerFailed = "Server couldn't process Information";
  static constexpr const char* kNameTaken = "Username already taken.";
  static constexpr const char* kEnterCredentials = "Enter Username and Password!";
  static constexpr const char* kNameBeginsWithDigit = "Usernames can't begin with a digit.";
  static constexpr const char* kNameNotAllowed = "Usernames can't hold invisible or control characters.";
  static constexpr const char* kSignedInElsewhere = "This account is signed in on another device.";
  static constexpr engine::Color kYellow = engine::Color::yellow();

  // How often in a row an "already signed in" refusal is answered by signing in again (a second
  // apart) before the form says so; the server keeps a dropped connection's account for a moment.
  static constexpr int kMaxAlreadySignedInRetries = 5;
  static constexpr float kAlreadySignedInRetryDelay = 1;

  // Scene references.
  engine::Ref<engine::InputField> UsernameInput;
  engine::Ref<engine::InputField> PasswordInput;
  engine::Ref<engine::GameObject> ControlPanel;
  engine::Ref<engine::Text> ConnectionText;
  engine::Ref<engine::Text> FeedbackText;
  engine::Ref<engine::Button> LoginButton;
  engine::Ref<engine::Button> AddUserButton;
  engine::Ref<engine::GameObject> CancelButton;
  engine::Ref<engine::GameObject> LoginSelectionObj;
  engine::Ref<engine::Text> ChoiceText;  // on the choice panel: why the last social sign-in failed
  engine::Ref<engine::GameObject> LoadingObj;

  // Class-wide events.
  static engine::Event<>& onLoginScene();
  static engine::Event<>& OnOfflineModeCall();
  static engine::Event<>& onFBLoginCall();
  static engine::Event<>& onFBFrndAdd();
  // Set by the menu's Logout button: the next sign-in scene shows the choice panel instead of
  // signing the same account straight back in. Read and cleared when that scene starts.
  static bool& SignedOutByPlayer();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  const engine::MessageTable& Messages() const override;

  // Bound to controls.
  void LoginCall(int call);  // the choice panel: 1 guest, 2 Facebook, 3 personal
  void LoginButtonFunction();
  void AddUser();
  void Cancel();
  void OfflineMode();
  void LogoutFunction();
  void BackToChoice();  // the form's back button

  // Replies and bridge outcomes.
  void LoadMainMenu();
  void FailedLogin(uint8_t errorId);
  void SuccessfulRegister();
  void FailedAddUser(uint8_t errorId);
  void Facebook_Login();
  void NotLoginFacebook();
  void AddFacebook_Login();

  // The overlay's status text (empty without an overlay).
  std::string StatusText() const;

 private:
  void ConnectingScreen(const std::string& text);
  void LoginScreen(const std::string& text1, engine::Color textColor);
  void NotLoginError();
  void CheckLoginTyper();
  void Guest_Login();
  void Personal_Login();
  void LoginAuto();
  void LoginFacebookFirst();
  void AddGuest_Login();
  void AddPersonal_Login();
  void GoOffline();
  engine::Routine LoginAutoLater();
  // Runs a request; one that cannot be encrypted (no usable key) ends on the form with a message.
  template <class F>
  void Request(F&& send);
  engine::Text* StatusLabel() const;

  int alreadySignedInRetries_ = 0;
  // The player signed out and came back to choose: the stored account of the chosen kind signs in
  // again instead of a new one being made.
  bool afterLogout_ = false;
  // Until the player chooses after a sign-out, the social bridge's own start-up sign-in (the SDK
  // remembers its user) must not sign the account back in.
  bool awaitingChoice_ = false;
  engine::Subscription subs_[8];
};

}  // namespace game
