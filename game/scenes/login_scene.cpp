/*
 * Builds the sign-in screen: a choice of ways in, a username and password form, a waiting overlay
 * and a connection notice, all hidden when built. Each builder creates its widgets, stores the
 * ones that change later in the Login component, and connects the buttons to that component's
 * methods. The Login object is created inactive and switched on last, so it wakes with its
 * references filled. The key, the login manager and the Facebook object are created before it.
 */
#include "game/scenes/scene_layout.hpp"
#include "game/scenes/login_scene.hpp"

#include <functional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/login/fb_wala_kaam.hpp"
#include "game/login/loading_animation.hpp"
#include "game/login/loading_text_animation.hpp"
#include "game/login/login.hpp"
#include "game/login/login_manager.hpp"
#include "game/login/rsa.hpp"
#include "game/screens/back_key.hpp"
#include "game/screens/connection_notice.hpp"
#include "game/screens/field_limit_hint.hpp"
#include "game/screens/form_keys.hpp"
#include "game/screens/waiting_overlay.hpp"
#include "net/account_kind.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// Texts on panels and buttons reach a contrast of 4.5:1 at least: the form's yellow and white
// messages and every white label sit on dark faces.
const Color kPanel = Color::FromBytes(28, 52, 38);
const Color kMuted = Color::FromBytes(170, 184, 176);  // secondary text on the panel
const Color kInk = Color::FromBytes(40, 44, 52);       // typed text on the white fields
const Color kHint = Color::FromBytes(96, 102, 112);    // placeholders on the white fields
const Color kGreen = Color::FromBytes(36, 110, 60);
const Color kBlue = Color::FromBytes(59, 89, 152);
const Color kSand = Color::FromBytes(150, 95, 25);
const Color kGrey = Color::FromBytes(84, 90, 100);
const Color kDim = Color(0, 0, 0, 0.55f);

// Applies to the username and the password alike, as both are made by MakeField.
constexpr int kFieldLimit = 40;

using layout::Placed;
using layout::Stretched;

// Callers keep the returned pointer where the text changes later, as with the status and feedback
// lines; fixed captions ignore it.
engine::Text* Label(GameObject* o, const char* text, int size, Color color,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                    engine::FontStyle style = engine::FontStyle::Normal) {
  return layout::AddText(o, text, size, color, alignment, style);
}

engine::Image* Panel(GameObject* o, Color color) { return layout::AddPanel(o, color); }

// The action is moved into the click listener and receives the Login behind `login`, so `login`
// must not be null. The scene's builders use it for every button, which keeps face, dimming and
// label the same throughout.
engine::Button* MakeButton(const char* name, GameObject* parent, Vector2 size, Vector2 offset, const char* text,
                           Color color, int fontSize, Login* login, std::function<void(Login&)> action) {
  GameObject* o = Placed(name, parent, size, offset);
  layout::AddButtonFace(o, color);
  auto* button = o->AddComponent<engine::Button>();
  // The dimming strength has to suit the label: every label made here is white, hence the variant
  // for light labels.
  layout::DimWhenDisabled(button, layout::kDimForLightLabel);
  Label(Stretched("Label", o), text, fontSize, Color::white(), engine::TextAnchor::MiddleCenter,
        engine::FontStyle::Bold);
  button->onClick.AddListener(login, [login, action = std::move(action)] { action(*login); });
  return button;
}

engine::InputField* MakeField(const char* name, GameObject* parent, Vector2 offset, const char* placeholder,
                              bool password) {
  GameObject* o = Placed(name, parent, {460, 60}, offset);
  auto* background = Panel(o, Color::white());
  background->color = Color::FromBytes(255, 255, 255);
  auto* field = o->AddComponent<engine::InputField>();
  // The flag changes nothing but the content type; size, limit and counter are the same for both
  // kinds of field.
  field->contentType = password ? engine::InputField::ContentType::Password : engine::InputField::ContentType::Standard;
  field->characterLimit = kFieldLimit;
  // Typed text and placeholder share the same inset and font size, so typing begins exactly where
  // the hint stood.
  field->textComponent = Label(Stretched("Text", o, {18, 8}), "", 26, kInk, engine::TextAnchor::MiddleLeft);
  auto* hint = Label(Stretched("Placeholder", o, {18, 8}), placeholder, 26, kHint, engine::TextAnchor::MiddleLeft,
                     engine::FontStyle::Italic);
  field->placeholder = hint;
  // Beside the field: how much of its limit is used.
  GameObject* count = Placed((std::string(name) + "Limit").c_str(), parent, {80, 30}, {offset.x + 275, offset.y});
  // The counter is 80 wide and centred 275 to the right of the field's centre, so it begins at
  // 235, 5 past the field's edge at 230. It ends at 315, just inside the 640 wide panel's edge at
  // 320.
  Label(count, "", 18, kMuted, engine::TextAnchor::MiddleLeft);
  count->AddComponent<FieldLimitHint>()->field = field;
  return field;
}

// Offsets count from the panel's centre with y growing downwards, so the title at -195 is above
// the buttons. The three sign-in buttons are 76 high and 90 apart, which leaves gaps of 14. They
// share LoginCall and differ just in the account kind passed as a number; playing offline takes a
// separate method.
void BuildChoicePanel(GameObject* canvas, Login* login) {
  GameObject* panel = Placed("LoginSelection", canvas, {640, 540}, {0, 55});
  Panel(panel, kPanel);
  Label(Placed("ChoiceTitle", panel, {600, 60}, {0, -195}), "How do you want to play?", 34, Color::white(),
        engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  MakeButton("GuestButton", panel, {460, 76}, {0, -105}, "Play as Guest", kGreen, 30, login,
             [](Login& l) { l.LoginCall(static_cast<int>(net::AccountKind::Guest)); });
  MakeButton("FacebookButton", panel, {460, 76}, {0, -15}, "Sign in with Facebook", kBlue, 30, login,
             [](Login& l) { l.LoginCall(static_cast<int>(net::AccountKind::Facebook)); });
  MakeButton("PersonalButton", panel, {460, 76}, {0, 75}, "Username and Password", kSand, 30, login,
             [](Login& l) { l.LoginCall(static_cast<int>(net::AccountKind::Personal)); });
  MakeButton("OfflineButton", panel, {220, 48}, {0, 160}, "Play offline", kGrey, 22, login,
             [](Login& l) { l.OfflineMode(); });
  // Empty at first, so the strip at the panel's foot shows nothing until Login has a message for
  // it.
  login->ChoiceText = Label(Placed("ChoiceMessage", panel, {600, 56}, {0, 228}), "", 20, Color::FromBytes(255, 176, 160),
                            engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  panel->SetActive(false);
  login->LoginSelectionObj = panel;
}

void BuildForm(GameObject* canvas, Login* login) {
  GameObject* form = Placed("ControlPanel", canvas, {640, 500}, {0, 40});
  Panel(form, kPanel);
  Label(Placed("FormTitle", form, {600, 56}, {0, -200}), "Sign in or create an account", 32, Color::white(),
        engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // The fields are stored in Login first, because the key handling and the edit listeners further
  // down read them from there.
  login->UsernameInput = MakeField("UsernameInput", form, {0, -118}, "Username", false);
  login->PasswordInput = MakeField("PasswordInput", form, {0, -44}, "Password", true);
  login->ConnectionText = Label(Placed("ConnectionText", form, {560, 30}, {0, 14}), "", 20, kMuted);
  login->FeedbackText = Label(Placed("FeedbackText", form, {580, 40}, {0, 46}), "", 24, Color::yellow(),
                              engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  login->LoginButton = MakeButton("LoginButton", form, {260, 70}, {-140, 120}, "Sign In", kGreen, 28, login,
                                  [](Login& l) { l.LoginButtonFunction(); });
  login->AddUserButton = MakeButton("AddUserButton", form, {260, 70}, {140, 120}, "Create Account", kSand, 28, login,
                                    [](Login& l) { l.AddUser(); });
  engine::Button* cancel = MakeButton("CancelButton", form, {160, 48}, {200, 200}, "Cancel", kGrey, 22, login,
                                      [](Login& l) { l.Cancel(); });
  // Login keeps the cancel button's object here, not its Button as for the two buttons above, so
  // the whole button can be shown or hidden.
  login->CancelButton = &cancel->gameObject();
  MakeButton("BackButton", form, {160, 48}, {-200, 200}, "Back", kGrey, 22, login,
             [](Login& l) { l.BackToChoice(); });
  // The back key does the same as the Back button. It sits on the form, so it belongs to this
  // panel and not to the whole screen.
  form->AddComponent<BackKey>()->onBack.AddListener(login, [login] { login->BackToChoice(); });
  auto* keys = form->AddComponent<FormKeys>();
  // Listed from top to bottom as they stand on the form. The submit button is read from Login, so
  // it must have been made by now.
  keys->fields = {login->UsernameInput, login->PasswordInput};
  keys->submit = login->LoginButton;
  // A message is about what was typed before: editing either field clears it.
  for (engine::InputField* field : {login->UsernameInput.get(), login->PasswordInput.get()})
    field->onValueChanged.AddListener(login, [login](const std::string&) {
      // Looked up at each edit and not captured, so an edit without a feedback text does nothing.
      if (login->FeedbackText) login->FeedbackText->text.clear();
    });
  form->SetActive(false);
  login->ControlPanel = form;
}

// The two buttons of a notice: a way back (also Escape) and a fresh connect.
void AddNoticeButtons(GameObject* box, const std::string& prefix, Login* login, float y, std::function<void()> back) {
  // The joined name is a temporary: its c_str() pointer is good just until this call ends, so
  // MakeButton must not keep it.
  MakeButton((prefix + "BackButton").c_str(), box, {220, 60}, {-130, y}, "Back", kGrey, 24, login,
             [back](Login&) { back(); });
  MakeButton((prefix + "ReconnectButton").c_str(), box, {220, 60}, {130, y}, "Reconnect", kGreen, 24, login,
             [](Login&) { ConnectionNotice::Reconnect(); });
  // `back` is copied into the button's listener first and moved here last. Moving it earlier would
  // leave the button with an empty function.
  box->AddComponent<BackKey>()->onBack.AddListener(login, std::move(back));
}

// Two boxes share the middle of one dimmed layer: the one shown while waiting and the one shown
// when no answer came. WaitingOverlay receives both, together with the texts it needs to change.
void BuildOverlay(GameObject* canvas, Login* login) {
  GameObject* overlay = Stretched("LoadingObj", canvas);
  overlay->AddComponent<engine::Image>()->color = kDim;
  // The status text is the first child of the first child.
  GameObject* box = Placed("LoadingBox", overlay, {560, 220}, {0, 0});
  Panel(box, kPanel);
  // Since the status text is found by child position, it has to be created before the dots, and
  // its box before the timed-out box. Put new children after them.
  engine::Text* status = Label(Placed("StatusText", box, {520, 56}, {0, -50}), "", 34, Color::white(),
                               engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  GameObject* dots = Placed("LoadingDots", box, {300, 40}, {0, 10});
  Label(dots, "Please wait", 24, kMuted);
  // The same words as the label starts with, so the text does not jump when the animation takes
  // over.
  dots->AddComponent<loadingAnimation>()->Loading_text = "Please wait";
  GameObject* spinner = Placed("Spinner", box, {60, 60}, {0, 70});
  auto* ring = spinner->AddComponent<engine::Image>();
  ring->sprite = "ring";
  ring->color = kGreen;
  // A child of the spinner, placed 30 above its centre, which is the top edge of the 60 wide ring;
  // it moves along with the spinner.
  GameObject* particle = Placed("Particles", spinner, {16, 16}, {0, -30});
  auto* dot = particle->AddComponent<engine::Image>();
  dot->sprite = "circle";
  dot->color = Color::FromBytes(196, 140, 58);
  auto* animation = spinner->AddComponent<LoadingAnimation>();
  animation->Particles = particle;
  // Called while the overlay is still active; the overlay is switched off at the very end of this
  // builder.
  animation->StartLoaderAnimation();

  // When nothing comes back: why, and the ways out.
  GameObject* timedOut = Placed("TimedOutBox", overlay, {620, 260}, {0, 0});
  Panel(timedOut, kPanel);
  engine::Text* message = Label(Placed("Message", timedOut, {580, 50}, {0, -80}), "", 32, Color::white(),
                                engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  Label(Placed("Detail", timedOut, {580, 60}, {0, -20}),
        "Check that the server is running, then reconnect,\nor go back and choose another way in.", 21, kMuted);
  // LoadingObj is not set until the last line of this builder. The lambda captures `login` and
  // reads the field when pressed, so it finds the finished overlay.
  AddNoticeButtons(timedOut, "TimedOut", login, 70, [login] {
    login->LoadingObj->SetActive(false);
    login->BackToChoice();
  });
  timedOut->SetActive(false);
  auto* waiting = overlay->AddComponent<WaitingOverlay>();
  waiting->waitingBox = box;
  waiting->timedOutBox = timedOut;
  waiting->message = message;
  waiting->status = status;

  // The overlay goes dark as a whole, while the waiting box inside stays active: switching the
  // overlay on shows the waiting box, not the timed-out one.
  overlay->SetActive(false);
  login->LoadingObj = overlay;
}

// A layer of its own, apart from the waiting overlay, so it can appear over whichever panel is
// open.
void BuildConnectionNotice(GameObject* canvas, Login* login) {
  GameObject* notice = Stretched("ConnectionLost", canvas);
  notice->AddComponent<engine::Image>()->color = kDim;
  GameObject* box = Placed("Box", notice, {620, 220}, {0, 0});
  Panel(box, kPanel);
  Label(Placed("Message", box, {580, 60}, {0, -50}), ConnectionNotice::kLost, 28, Color::white(),
        engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // Going back from here just hides the notice and leaves the panel below as it was, unlike the
  // timed-out box, which returns to the choice.
  AddNoticeButtons(box, "Lost", login, 50, [notice] { notice->SetActive(false); });
  notice->SetActive(false);
  // The component sits on the canvas, which stays active, and not on the notice, which it has to
  // be able to show while that is switched off.
  canvas->AddComponent<ConnectionNotice>()->notice = notice;
}

}  // namespace

void BuildLoginScene() {
  // The key wakes with the scene, before the screen can send its first request.
  GameObject::Create("Rsa")->AddComponent<Rsa>();
  GameObject::Create("LoginManager")->AddComponent<LoginManager>();
  GameObject::Create("fbWalaKaam")->AddComponent<fbWalaKaam>();

  GameObject* canvas = GameObject::Create("LoginCanvas");
  canvas->AddComponent<engine::Canvas>();
  Stretched("Background", canvas)->AddComponent<engine::Image>()->color = Color::FromBytes(22, 74, 40);
  Label(Placed("Title", canvas, {1000, 110}, {0, -280}), "Gallopra", 84, Color::white(),
        engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);

  // The screen component first, so the builders can hand it to the buttons; it wakes once the
  // scene is built, with every reference set.
  GameObject* screen = GameObject::Create("Login");
  screen->SetActive(false);
  auto* login = screen->AddComponent<Login>();
  // Creation order is also the order of the children under the canvas: the two panels first, then
  // the two layers that cover the whole screen.
  BuildChoicePanel(canvas, login);
  BuildForm(canvas, login);
  BuildOverlay(canvas, login);
  BuildConnectionNotice(canvas, login);
  screen->SetActive(true);
}

}  // namespace game
