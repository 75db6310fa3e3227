/*
 * Runs the star-rating popup. A "RatePopup" message counts the request in the stored preferences
 * and may open the popup; a star button then goes through Rate, which repaints the popup and
 * leaves its verdict in isThreeStar, and SubmitBtn reads that flag to choose between the store
 * page and a feedback mail. Opening the popup resets it with the submit button hidden, so a star
 * must be picked before anything can be sent.
 */
#include "game/menus/rate_us.hpp"

#include "engine/core/application.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/settings_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/web/url.hpp"
#include "game/core/build_settings.hpp"
#include "game/core/pref_keys.hpp"

namespace game {

const engine::MessageTable& RateUs::Messages() const {
  static const engine::MessageTable table{{"RatePopup", &RateUs::RatePopup}};
  return table;
}

// A link or address already set on the component wins; the build's settings fill only the empty
// ones.
void RateUs::Awake() {
  const BuildSettings& build = BuildSettings::Current();
  if (MyGameLink.empty()) MyGameLink = build.gameStoreLink;
  if (FeedbackEmail.empty()) FeedbackEmail = build.feedbackEmail;
}

void RateUs::Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}

void RateUs::RatePopup() {
  if (engine::Prefs::GetInt(PrefKeys::RateusDone) == 1) return;
  const int32_t asked = engine::Prefs::GetInt(PrefKeys::Rateus);
  if (asked % kEvery == 0) {
    Show(RateusObj, true);
    ResetStars();
  }
  // The count moves on whether or not the popup opened. From 0 it opens and stores 1, the requests
  // at 1 and 2 pass silently, and 3 % 3 == 0 opens it again.
  engine::Prefs::SetInt(PrefKeys::Rateus, asked + 1);
  engine::Prefs::Save();
}

void RateUs::FillStars(int count) {
  auto* popup = RateusObj.get();
  if (!popup || popup->transform().childCount() == 0) return;
  engine::Transform* row = popup->transform().GetChild(0);
  for (int i = 0; i < 5 && i < row->childCount(); ++i)
    if (auto* image = row->GetChild(i)->gameObject().GetComponent<engine::Image>())
      image->sprite = i < count ? starImg : DefaultstarImg;
}

void RateUs::ResetStars() {
  if (auto* face = Emoji.get()) face->gameObject().SetActive(false);
  Show(Cancel_Center, true);
  Show(Cancel_Left, false);
  Show(SubmitBtnObj, false);
  FillStars(0);
}

void RateUs::Rate(int stars) {
  // Keeps n within 0 to 4, the valid indexes of the five-entry arrays below.
  if (stars < 1 || stars > 5) return;
  const auto n = static_cast<size_t>(stars - 1);
  // Clears the previous choice first, so going from five stars to two leaves no extra star lit.
  ResetStars();
  if (auto* face = Emoji.get()) {
    if (!EmojisArr[n].empty()) face->sprite = EmojisArr[n];
    face->color = EmojiColors[n];
    face->gameObject().SetActive(true);
  }
  if (auto* caption = EmojiCaption.get()) caption->text = EmojiWords[n];
  Show(Cancel_Center, false);
  Show(Cancel_Left, true);
  FillStars(stars);
  // True for four and five stars only: 3 > 3 is false, so three stars still lead to the mail.
  isThreeStar = stars > 3;
  if (auto* info = InfoText.get()) info->text = isThreeStar ? kHighText : kLowText;
  Show(SubmitBtnObj, true);
}

std::string RateUs::FeedbackMailUrl() const {
  auto escape = [](std::string_view v) {
    std::string s = engine::Url::EscapeDataString(v);
    // In a mailto address a '+' stands for itself, so a space written that way would show up as a
    // plus sign in the subject.
    for (size_t at = s.find('+'); at != std::string::npos; at = s.find('+', at)) s.replace(at, 1, "%20");
    return s;
  };
  return "mailto:" + FeedbackEmail + "?subject=" + escape(kMailSubject) + "&body=" + escape("");
}

void RateUs::SubmitBtn() {
  if (isThreeStar) {
    // Done only once the player has really been sent to a store page; without one the prompt
    // comes back at its next turn.
    if (engine::Application::IsOpenableUrl(MyGameLink)) {
      engine::Application::OpenURL(MyGameLink);
      engine::Prefs::SetInt(PrefKeys::RateusDone, 1);
      engine::Prefs::Save();
    } else {
      engine::LogWarning("the rating prompt has no store page to open");
    }
  } else {
    engine::Application::OpenURL(FeedbackMailUrl());
  }
  Show(RateusObj, false);
}

void RateUs::CancelBtn() { Show(RateusObj, false); }

}  // namespace game
