#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace render {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Gallopra";
  bool vsync = true;
  bool hidden = false;  // for tests that only read pixels back
  // Accept SDL's offscreen driver when there is no display: right for screenshots, wrong for play
  // (nobody would see the window). Choosing it through SDL_VIDEODRIVER always works.
  bool allowOffscreen = false;
};

// The SDL window with its OpenGL 3.3 core context. Only this class talks to SDL's video side.
class Window {
 public:
  // Opens the window; on failure returns nullptr and says why in `error` (no display, no GL 3.3).
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the drawable area in pixels (it may differ from the window size on high-DPI screens).
  int drawableWidth() const;
  int drawableHeight() const;
  // The display's refresh rate in frames per second, 60 when the display does not say.
  int refreshRate() const;
  bool fullscreen() const { return fullscreen_; }
  void ToggleFullscreen();
  void Swap();
  // Makes this window's GL context the current one on this thread (for more than one window).
  void MakeCurrent();
  SDL_Window* sdl() const { return window_; }
  const std::string& glRenderer() const { return glRenderer_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  std::string glRenderer_;
};

}  // namespace render
