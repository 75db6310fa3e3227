#pragma once

#include "engine/math/vector3.hpp"

namespace game {

// The oval of the race track: two straights along x joined by half circles, five lanes side by
// side. A place on a lane is its distance u along the lane from the west end of the home straight
// (the straight at negative z, run towards +x). The finish lies on the home straight; each lane
// starts the race distance before it, so the outer lanes start further on, and every lane runs the
// same distance.
class RaceTrackShape {
 public:
  static constexpr int Lanes = 5;
  static constexpr int LaneWaypoints = 443;
  static constexpr float Straight = 330;    // length of each straight
  static constexpr float InnerRadius = 86;  // radius of lane 0's centre line on the bends
  static constexpr float LaneWidth = 3;
  static constexpr float FinishAt = 230;       // u of the finish line on the home straight
  static constexpr float RaceDistance = 1150;  // 115 s at the base speed of 10 units a second
  static constexpr float RunOut = 60;          // the lanes go on past the finish for the horses to stop

  static float Radius(int lane) { return InnerRadius + LaneWidth * static_cast<float>(lane); }
  // The length of one round of a line at radius r.
  static float Round(float r);
  // The place at distance u (any value, wrapped round) on the line at radius r, on the ground.
  static engine::Vector3 At(float r, float u);
  // The direction of running there (unit length, horizontal).
  static engine::Vector3 Heading(float r, float u);
  // Where a lane's race begins.
  static float StartOf(int lane) { return FinishAt - RaceDistance + Round(Radius(lane)); }
};

}  // namespace game
