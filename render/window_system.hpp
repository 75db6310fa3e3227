#pragma once

#include <memory>
#include <string>

#include "engine/core/system.hpp"
#include "render/frame_renderer.hpp"
#include "render/sdl_audio_output.hpp"
#include "render/window.hpp"

union SDL_Event;

namespace engine {
class World;
class InputSystem;
}  // namespace engine

namespace render {

// The window as a system of a world: at the start of each frame it turns the window's events
// into input (pointer, touches, keys, typed text; Escape is the back key), handles F11, resizing and
// closing (which quits through Application::Quit); last in the frame it draws the world and swaps.
class WindowSystem : public engine::System {
 public:
  WindowSystem(engine::World& world, std::unique_ptr<Window> window, std::unique_ptr<FrameRenderer> renderer);
  ~WindowSystem() override;

  // Opens a window for `world` and adds it as a system (with the SDL sound output); nullptr with
  // a reason when there is no display or no usable GL.
  static WindowSystem* Attach(engine::World& world, const WindowOptions& options, std::string* error);

  void EarlyUpdate() override;
  void Draw() override;

  // The next drawn frame is also written to `path` as PNG.
  void CaptureNextFrame(std::string path) { capturePath_ = std::move(path); }
  // Result of the last capture: empty when it worked.
  const std::string& captureError() const { return captureError_; }
  bool captured() const { return captured_; }
  // Draws the world now and reads it back (for screen captures asked for in the middle of a frame).
  Picture RenderAndRead();

  Window& window() { return *window_; }
  SdlAudioOutput* audio() const { return audio_.get(); }
  FrameRenderer& renderer() { return *renderer_; }
  uint64_t framesDrawn() const { return frames_; }

 private:
  void Handle(const SDL_Event& e, engine::InputSystem& input);
  void ApplySleepTimeout();

  engine::World& world_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<FrameRenderer> renderer_;
  std::shared_ptr<SdlAudioOutput> audio_;
  std::string capturePath_;
  std::string captureError_;
  bool captured_ = false;
  uint64_t frames_ = 0;
  int sleepTimeout_ = 0;
  // Screen captures reach this window through it while the window exists.
  std::shared_ptr<WindowSystem*> self_;
};

}  // namespace render
