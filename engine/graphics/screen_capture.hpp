#pragma once

#include <memory>

#include "engine/graphics/texture.hpp"

namespace engine {

// Where screen captures come from. The window's renderer installs one that reads back its last
// frame (Application::SetScreenCaptureSource); without one a capture is a blank 1280×720 image.
class ScreenCaptureSource {
 public:
  virtual ~ScreenCaptureSource() = default;
  // The last drawn frame, RGBA8, row 0 at the top; nullptr when nothing can be read back.
  virtual TexturePtr CaptureFrame() = 0;
};

}  // namespace engine
