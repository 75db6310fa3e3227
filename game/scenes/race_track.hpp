#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The parts of the track the race reads: the lanes (child i of `wps` is the waypoint chain of
// start slot i), the start slots, the hurdles, the finish line and the position markers.
struct RaceTrack {
  engine::GameObject* wps = nullptr;
  engine::GameObject* starts = nullptr;
  engine::GameObject* hurdles = nullptr;
  engine::GameObject* finish = nullptr;
  engine::GameObject* markers = nullptr;
};

// Lays the track out along the oval.
RaceTrack BuildRaceTrack();

}  // namespace game
