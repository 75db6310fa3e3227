#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// A scene load in the background: `progress` goes from 0 to 0.9 while the scene loads, then to 1
// once it has been activated (at once, unless allowSceneActivation was set to false).
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  std::function<void()> completed;  // runs once the scene is active

 private:
  friend class SceneLoader;
  int index_ = -1;
  int stage_ = 0;
  float progress_ = 0;
  bool done_ = false;
};

// Static access to the scenes of the world current on this thread.
struct SceneManager {
  static void LoadScene(int buildIndex);
  static void LoadScene(std::string_view name);
  static AsyncOperation& LoadSceneAsync(int buildIndex);
  static AsyncOperation& LoadSceneAsync(std::string_view name);
  static const std::string& GetActiveSceneName();
  static int GetActiveSceneIndex();
};

}  // namespace engine
