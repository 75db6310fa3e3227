#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace sdk::ads {

// How the local ad stand-ins look on the screen: a full-screen overlay for interstitials and
// videos (a countdown, then a close or skip button), and a banner strip at the top or bottom. It
// also runs the stand-ins' delays. Everything runs on real time, so a paused game does not stop
// it. It lives on a persistent object of its own, made on first use.
class LocalAdsView : public engine::Component {
 public:
  enum class Kind { Interstitial, Video };
  enum class Outcome { Closed, Skipped, Finished };
  static constexpr int kSortingOrder = 1500;  // over every screen, the connection alert included

  // The view of the world current on this thread.
  static LocalAdsView& Get();

  // Runs `f` after `seconds` of real time (0: on the next frame), unless this view is gone.
  void After(float seconds, std::function<void()> f);

  // Puts up the overlay. An interstitial offers Close after `closeAfter` seconds; a video plays
  // for `length` seconds, offers Skip after `closeAfter`, and Close at its end. `done` runs once
  // as the overlay goes. A second overlay while one is up is refused (`done` gets Closed at once,
  // on the next frame).
  void Present(Kind kind, float closeAfter, float length, std::function<void(Outcome)> done);
  bool presenting() const { return presenting_; }
  void ShowBanner(bool bottom);
  void HideBanner();
  bool bannerShown() const;

  // The overlay's button (Close or Skip), as a tap would press it.
  void PressClose();
  // Takes an interstitial down at once, as closed (the game has moved on under it).
  void DismissInterstitial();

  void Update() override;

 private:
  struct Timer {
    double at;
    std::function<void()> f;
  };
  void Build();
  void Finish(Outcome outcome);
  static void SetIfChanged(std::string& text, const char* value);

  std::vector<Timer> timers_;
  engine::Ref<engine::GameObject> overlay_, banner_, closeButton_;
  engine::Ref<engine::Text> countdown_, closeLabel_, heading_;
  bool presenting_ = false;
  Kind kind_ = Kind::Interstitial;
  double shownAt_ = 0;
  float closeAfter_ = 0, length_ = 0;
  std::function<void(Outcome)> done_;
};

}  // namespace sdk::ads
