#include "render/window_system.hpp"

#include "render/gl.hpp"
// SDL after epoxy.
#include <SDL.h>

#include "base/heap_count.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/application.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/screen_capture.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/log.hpp"

namespace render {

namespace {

// Application::CaptureScreenshot in a window: the frame as it stands, drawn again and read back.
class WindowCapture : public engine::ScreenCaptureSource {
 public:
  explicit WindowCapture(std::weak_ptr<WindowSystem*> window) : window_(std::move(window)) {}
  engine::TexturePtr CaptureFrame() override {
    auto w = window_.lock();
    if (!w || !*w) return nullptr;
    Picture p = (*w)->RenderAndRead();
    auto tex = std::make_shared<engine::Texture>();
    tex->SetPixels(p.width, p.height, std::move(p.rgba));
    tex->name = "screenshot";
    return tex;
  }

 private:
  std::weak_ptr<WindowSystem*> window_;
};

engine::KeyCode MapKey(SDL_Keycode k) {
  using engine::KeyCode;
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // the back key
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

}  // namespace

WindowSystem::WindowSystem(engine::World& world, std::unique_ptr<Window> window,
                           std::unique_ptr<FrameRenderer> renderer)
    : world_(world),
      window_(std::move(window)),
      renderer_(std::move(renderer)),
      self_(std::make_shared<WindowSystem*>(this)) {
  // Touches are fed as touches; SDL's mouse events made from them would click twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Typed text arrives as text events (no IME composition window).
  SDL_StartTextInput();
}

WindowSystem::~WindowSystem() {
  *self_ = nullptr;
  SDL_StopTextInput();
  // Our share of the sound output; the device closes with its last owner (the audio system).
  audio_.reset();
  // GL objects go while the context still exists.
  renderer_.reset();
  window_.reset();
  // The last SDL user shuts SDL down (that also closes its D-Bus connection).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

WindowSystem* WindowSystem::Attach(engine::World& world, const WindowOptions& options, std::string* error) {
  engine::World::Scope scope(world);
  auto window = Window::Open(options, error);
  if (!window) return nullptr;
  auto renderer = std::make_unique<FrameRenderer>();
  if (!renderer->Init(error)) return nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  world.log().Info(std::string("window open (") + (driver ? driver : "?") +
                   "): " + std::to_string(window->drawableWidth()) + "x" + std::to_string(window->drawableHeight()) +
                   ", " + window->glRenderer() + ", " + std::to_string(window->refreshRate()) + " Hz");
  if (!renderer->textProblem().empty()) world.log().Error("no text will show: " + renderer->textProblem());
  // The window's icon: the horse's head, in the game's colours.
  ProceduralSprite icon;
  if (SpriteAtlas::Make("horse_icon", icon)) {
    Picture& p = icon.picture;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      p.rgba[i] = static_cast<uint8_t>(p.rgba[i] * 0.85f);
      p.rgba[i + 1] = static_cast<uint8_t>(p.rgba[i + 1] * 0.6f);
      p.rgba[i + 2] = static_cast<uint8_t>(p.rgba[i + 2] * 0.35f);
    }
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.width, p.height, 32, p.width * 4,
                                                            SDL_PIXELFORMAT_ABGR8888)) {
      SDL_SetWindowIcon(window->sdl(), s);
      SDL_FreeSurface(s);
    }
  }
  // Added before the input and UI systems are made here, so its events come first in a frame.
  auto& system = world.AddSystem<WindowSystem>(world, std::move(window), std::move(renderer));
  world.GetSystem<engine::InputSystem>().SetScreenSize(system.window_->drawableWidth(),
                                                       system.window_->drawableHeight());
  engine::Application::SetScreenCaptureSource(std::make_shared<WindowCapture>(system.self_));
  std::string why;
  system.audio_ = SdlAudioOutput::Open(&why);
  if (system.audio_) {
    world.GetSystem<engine::AudioSystem>().SetOutput(system.audio_);
    world.log().Info("sound: SDL audio at " + std::to_string(system.audio_->sampleRate()) + " Hz");
  } else {
    world.log().Warning("sound is off: " + why);
  }
  return &system;
}

void WindowSystem::Handle(const SDL_Event& e, engine::InputSystem& input) {
  // Window points to drawable pixels (they differ on high-DPI screens).
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_->sdl(), &ww, &wh);
  float sx = static_cast<float>(window_->drawableWidth()) / std::max(ww, 1);
  float sy = static_cast<float>(window_->drawableHeight()) / std::max(wh, 1);
  switch (e.type) {
    case SDL_QUIT: engine::Application::Quit(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine::Application::Quit();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        input.SetScreenSize(window_->drawableWidth(), window_->drawableHeight());
      // A minimised window keeps running: on the desktop it is not an application sent to the
      // background, and the pause (which leaves a room, forfeiting a race and its fee) is not heard.
      break;
    // Really suspended by the system (where the platform suspends applications): the game hears a
    // pause, and the end of it.
    case SDL_APP_WILLENTERBACKGROUND: engine::Application::NotifyPause(true); break;
    case SDL_APP_DIDENTERFOREGROUND: engine::Application::NotifyPause(false); break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) input.FeedPointerMove({e.motion.x * sx, e.motion.y * sy});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = e.button.button == SDL_BUTTON_LEFT     ? 0
              : e.button.button == SDL_BUTTON_RIGHT  ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      if (b < 0) break;
      input.FeedPointerMove({e.button.x * sx, e.button.y * sy});
      input.FeedPointerButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      engine::TouchPhase phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                          : engine::TouchPhase::Moved;
      // Finger positions are 0..1 over the window.
      input.FeedTouch(static_cast<int>(e.tfinger.fingerId), phase,
                      {e.tfinger.x * window_->drawableWidth(), e.tfinger.y * window_->drawableHeight()});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.keysym.sym == SDLK_F11) {
        if (e.type == SDL_KEYDOWN && !e.key.repeat) window_->ToggleFullscreen();
        break;
      }
      engine::KeyCode k = MapKey(e.key.keysym.sym);
      if (k == engine::KeyCode::None) break;
      // Held keys repeat as further presses (Backspace held in a field deletes on).
      if (e.type == SDL_KEYDOWN && e.key.repeat) input.FeedKey(k, false);
      input.FeedKey(k, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_TEXTINPUT: input.FeedText(e.text.text); break;
    default: break;
  }
}

void WindowSystem::EarlyUpdate() {
  auto& input = world_.GetSystem<engine::InputSystem>();
  SDL_Event e;
  // What SDL allocates to read the display's events is its own; what the events lead to is ours.
  auto poll = [&e] {
    base::HeapCount::Aside driver;
    return SDL_PollEvent(&e) != 0;
  };
  while (poll()) Handle(e, input);
  // Make this frame's events the frame's state now, whatever order the systems run in.
  input.BeginFrame();
  ApplySleepTimeout();
}

void WindowSystem::ApplySleepTimeout() {
  int wanted = engine::Application::sleepTimeout();
  if (wanted == sleepTimeout_) return;
  sleepTimeout_ = wanted;
  // Only "never sleep" is ours to decide; anything else leaves it to the desktop's settings.
  if (wanted == engine::SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

Picture WindowSystem::RenderAndRead() {
  renderer_->Render(world_, window_->drawableWidth(), window_->drawableHeight());
  return renderer_->ReadView();
}

void WindowSystem::Draw() {
  renderer_->Render(world_, window_->drawableWidth(), window_->drawableHeight());
  if (!capturePath_.empty()) {
    Picture p = renderer_->ReadView();
    captureError_.clear();
    captured_ = WritePng(capturePath_, p, &captureError_);
    if (captured_) world_.log().Info("screenshot written to " + capturePath_);
    else world_.log().Error("screenshot failed: " + captureError_);
    capturePath_.clear();
  }
  window_->Swap();
  ++frames_;
  if (audio_)
    for (const std::string& name : audio_->TakeUnknownClips())
      world_.log().Warning("sound: no clip named \"" + name + "\"; it stays silent");
}

}  // namespace render
