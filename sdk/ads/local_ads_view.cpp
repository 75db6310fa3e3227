#include "sdk/ads/local_ads_view.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace sdk::ads {

namespace {

using engine::Color;
using engine::GameObject;

struct Slot {
  engine::Ref<LocalAdsView> view;
};

// Unscaled, so loads and countdowns do not follow the game's time scale.
double Now() { return engine::World::Current().frameTime().unscaledTime(); }

GameObject* Box(const char* name, GameObject* parent, engine::Vector2 size, engine::Vector2 at,
                engine::Vector2 anchor = {0.5f, 0.5f}) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->SetAnchors(anchor);
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(at);
  return o;
}

GameObject* Fill(const char* name, GameObject* parent) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  o->AddComponent<engine::RectTransform>()->SetStretch();
  return o;
}

engine::Text* Label(GameObject* o, const std::string& text, int size, Color color, bool bold = false) {
  auto* t = o->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = engine::TextAnchor::MiddleCenter;
  if (bold) t->fontStyle = engine::FontStyle::Bold;
  return t;
}

}  // namespace

LocalAdsView& LocalAdsView::Get() {
  auto& slot = engine::World::Current().Static<Slot>();
  if (!slot.view) {
    GameObject* o = GameObject::Create("AdStandIn");
    // A scene change would otherwise take the waiting timers and an open ad's callback with it.
    engine::DontDestroyOnLoad(o);
    slot.view = o->AddComponent<LocalAdsView>();
    slot.view->Build();
  }
  return *slot.view;
}

void LocalAdsView::Build() {
  GameObject* canvas = Fill("AdOverlay", &gameObject());
  canvas->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  canvas->AddComponent<engine::Image>()->color = Color::FromBytes(0, 0, 0, 215);
  GameObject* card = Box("AdCard", canvas, {900, 520}, {0, 0});
  auto* bg = card->AddComponent<engine::Image>();
  bg->sprite = "panel_rounded";
  bg->type = engine::Image::Type::Sliced;
  bg->color = Color::FromBytes(250, 244, 226);
  Label(Box("AdTag", card, {120, 34}, {70, 26}, {0, 0}), "Ad", 22, Color::FromBytes(90, 70, 20), true);
  // The advertised "product": a poster of our own.
  GameObject* poster = Box("AdPoster", card, {780, 300}, {0, -30});
  poster->AddComponent<engine::Image>()->color = Color::FromBytes(120, 30, 40);
  heading_ = Label(Box("AdHeading", poster, {740, 90}, {0, -60}), "", 48, Color::FromBytes(255, 225, 120), true);
  Label(Box("AdBody", poster, {740, 60}, {0, 40}), "Local stand-in advertisement: nothing leaves this machine.", 24,
        Color::white());
  countdown_ = Label(Box("AdCountdown", card, {500, 50}, {-150, 200}), "", 28, Color::FromBytes(40, 30, 10));
  GameObject* close = Box("AdCloseButton", card, {220, 62}, {300, 200});
  auto* face = close->AddComponent<engine::Image>();
  face->sprite = "panel_rounded";
  face->type = engine::Image::Type::Sliced;
  face->color = Color::FromBytes(40, 40, 48);
  close->AddComponent<engine::Button>()->onClick.AddListener(this, [this] { PressClose(); });
  closeLabel_ = Label(Fill("Text", close), "Close", 28, Color::white(), true);
  closeButton_ = close;
  overlay_ = canvas;
  canvas->SetActive(false);

  GameObject* banner = Fill("AdBanner", &gameObject());
  // One below the overlay, so a full-screen ad covers the banner.
  banner->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder - 1;
  GameObject* strip = Box("Strip", banner, {728, 90}, {0, -45}, {0.5f, 1});
  strip->AddComponent<engine::Image>()->color = Color::FromBytes(30, 40, 90);
  Label(Fill("Text", strip), "Ad  ·  Gallopra Gold Cup: race every day", 26, Color::white(), true);
  banner_ = banner;
  banner->SetActive(false);
}

// Only stores f: even 0 seconds waits for an Update, which may be the one Present makes.
void LocalAdsView::After(float seconds, std::function<void()> f) { timers_.push_back({Now() + seconds, std::move(f)}); }

void LocalAdsView::Present(Kind kind, float closeAfter, float length, std::function<void(Outcome)> done) {
  if (presenting_) {
    // A second ad is not queued: nothing is shown for it, and its caller gets Closed from a later
    // Update.
    After(0, [done = std::move(done)] {
      if (done) done(Outcome::Closed);
    });
    return;
  }
  presenting_ = true;
  kind_ = kind;
  shownAt_ = Now();
  closeAfter_ = closeAfter;
  length_ = length;
  done_ = std::move(done);
  if (heading_) heading_->text = kind == Kind::Video ? "Watch to earn coins" : "Gallopra Gold Cup";
  overlay_->SetActive(true);
  // Sets the countdown and the close button's visibility at once instead of leaving the last ad's.
  // Update reads the fields above, so they must be set before it.
  Update();
}

void LocalAdsView::PressClose() {
  if (!presenting_ || !closeButton_ || !closeButton_->activeSelf()) return;
  const double shown = Now() - shownAt_;
  // A video does not end by itself at its length; it waits for this press. With Skip after 3 s and
  // a length of 8, a press at 5 s is Skipped and one at 9 s Finished.
  Finish(kind_ == Kind::Video ? (shown >= length_ ? Outcome::Finished : Outcome::Skipped) : Outcome::Closed);
}

void LocalAdsView::DismissInterstitial() {
  if (presenting_ && kind_ == Kind::Interstitial) Finish(Outcome::Closed);
}

void LocalAdsView::Finish(Outcome outcome) {
  // All state is reset before done runs, because done may call Present at once: with presenting_
  // still true that ad would be turned away, and a done_ still in place would be overwritten while
  // it runs.
  presenting_ = false;
  overlay_->SetActive(false);
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done(outcome);
}

void LocalAdsView::ShowBanner(bool bottom) {
  if (engine::Transform* strip = banner_->transform().Find("Strip"))
    if (auto* rt = strip->gameObject().GetComponent<engine::RectTransform>()) {
      // Anchor y grows downwards: 1 is the bottom edge, and -45 lifts the strip by half its height
      // of 90. Both values are set each time because the last banner may have used the other edge.
      rt->SetAnchors({0.5f, bottom ? 1.0f : 0.0f});
      rt->SetAnchoredPosition({0, bottom ? -45.0f : 45.0f});
    }
  banner_->SetActive(true);
}

void LocalAdsView::HideBanner() { banner_->SetActive(false); }

bool LocalAdsView::bannerShown() const { return banner_ && banner_->activeSelf(); }

void LocalAdsView::Update() {
  const double now = Now();
  // Timers may add timers.
  std::vector<Timer> due;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->at <= now) {
      // Due timers leave the list before any of them runs: After inside a callback may reallocate
      // timers_, and Present inside one calls Update again, which must not find them a second
      // time.
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  // They run in the order they were added, not by due time.
  for (auto& t : due) t.f();
  // Tested after the timers, since one of them may have opened or closed an ad.
  if (!presenting_) return;
  const double shown = now - shownAt_;
  const bool canClose = shown >= closeAfter_;
  closeButton_->SetActive(canClose);
  // The texts are written in place, and only when they change: a frame of an overlay that is
  // just shown asks nothing of the heap.
  char line[48];
  if (kind_ == Kind::Video) {
    const bool over = shown >= length_;
    SetIfChanged(closeLabel_->text, over ? "Close" : "Skip");
    if (over) {
      SetIfChanged(countdown_->text, "Reward earned: close to collect");
    } else {
      // Rounded up: 3.2 s into an 8 s video leaves 4.8 and shows 5. As shown is below length_
      // here, it never shows 0.
      std::snprintf(line, sizeof line, "Reward in %d s", static_cast<int>(std::ceil(length_ - shown)));
      SetIfChanged(countdown_->text, line);
    }
  } else if (canClose) {
    SetIfChanged(countdown_->text, "");
  } else {
    std::snprintf(line, sizeof line, "Close in %d s", static_cast<int>(std::ceil(closeAfter_ - shown)));
    SetIfChanged(countdown_->text, line);
  }
}

// The comparison builds no string, and assign reuses the text's buffer when the value fits.
void LocalAdsView::SetIfChanged(std::string& text, const char* value) {
  if (text != value) text.assign(value);
}

}  // namespace sdk::ads
