/*
 * Keeps one time before which gauge hits are refused; a taken hit or hurdle overwrites it, never
 * adding up.
 */
#include "server/plugins/gauge_cycle.hpp"

#include "net/race_rules.hpp"

namespace server {

bool GaugeCycle::Hit(double now) {
  if (freeAt_ && now < *freeAt_) return false;
  freeAt_ = now + net::RaceRules::GaugeCycle - Slack;
  return true;
}

void GaugeCycle::HurdleHit(double now) { freeAt_ = now + net::RaceRules::HurdlePenalty - Slack; }

}  // namespace server
