#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The persistent "ads" object: AdsCallingScript and asliAdsController with the build's ad
// settings, the overlay shown before an interstitial (child 0), and the cross-promotion panel
// (child 1, with HomeAds; the panel is its child 1). Made once per run: later calls return the
// one that exists.
engine::GameObject* CreateAdsObject();
// The "ads" object, or nullptr before it was made.
engine::GameObject* AdsObject();

}  // namespace game
