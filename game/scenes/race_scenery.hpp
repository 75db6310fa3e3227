#pragma once

namespace game {

// What the race is watched in: the ground, the dirt of the track with its lane lines, the rails,
// the stands with their crowd, trees and hills, and the sun. Each kind is one combined mesh, so the
// whole scenery is a handful of draws.
void BuildRaceScenery();

}  // namespace game
