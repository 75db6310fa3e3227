/*
 * Turns a distance along a lane into a ground position by using up the oval's four pieces in
 * running order: home straight, bend, far straight, bend.
 */
#include "game/scenes/race_track_shape.hpp"

#include <cmath>

namespace game {

namespace {
constexpr float kPi = 3.14159265358979f;
}

float RaceTrackShape::Round(float r) { return 2 * Straight + 2 * kPi * r; }

engine::Vector3 RaceTrackShape::At(float r, float u) {
  const float round = Round(r);
  u = std::fmod(u, round);
  // fmod keeps the sign, so a negative distance, such as Heading's look back from u = 0, needs one
  // round added.
  if (u < 0) u += round;
  const float half = Straight / 2;
  const float bend = kPi * r;
  if (u < Straight) return {-half + u, 0, -r};
  u -= Straight;
  if (u < bend) {
    const float a = u / r;
    return {half + r * std::sin(a), 0, -r * std::cos(a)};
  }
  u -= bend;
  if (u < Straight) return {half - u, 0, r};
  u -= Straight;
  const float a = u / r;
  return {-half - r * std::sin(a), 0, r * std::cos(a)};
}

engine::Vector3 RaceTrackShape::Heading(float r, float u) {
  const engine::Vector3 d = At(r, u + 0.25f) - At(r, u - 0.25f);
  return d.normalized();
}

}  // namespace game
