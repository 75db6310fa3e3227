#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace game {

// The ad settings of the "ads" object kept beside AdsCallingScript: the same ids and switches,
// and an event of the same kind, which nothing raises. It has no behaviour.
class asliAdsController : public engine::Component {
 public:
  std::string appId, BannerId, interId, RwrdVideoId;
  bool useIntertitial = true;
  bool useRwrdVideo = true;
  bool isSmartBanner = false;
  bool Banner_onDown = true;

  static engine::Event<int64_t>& OnCoinPurchaseCall();
};

}  // namespace game
