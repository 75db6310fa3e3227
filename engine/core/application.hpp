#pragma once

namespace engine {

// The running application, for the world current on this thread.
struct Application {
  // Ends the run after this frame; every component hears OnApplicationQuit first.
  static void Quit();
  static bool isQuitting();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace engine
