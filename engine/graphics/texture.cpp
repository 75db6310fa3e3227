/*
 * Keeps an RGBA8 image as one row-by-row byte array and converts to and from float colours on
 * access. Reads outside the image give the clear colour, and writes there are dropped. Replacing
 * the whole image raises the version, whereas single pixel writes leave that to the caller.
 */
#include "engine/graphics/texture.hpp"

#include <cassert>
#include <cmath>

namespace engine {

namespace {
uint8_t ToByte(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  // Rounds to the nearest byte: 0.5 gives 127.5, which becomes 128.
  return static_cast<uint8_t>(std::lround(v * 255.f));
}
}  // namespace

Texture::Texture(int width, int height, Color fill) : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height) {
  pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
  const uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = c[i % 4];
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  assert(width >= 0 && height >= 0 && rgba.size() == static_cast<size_t>(width) * height * 4 &&
         "Texture::SetPixels takes width x height x 4 bytes of RGBA");
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  Apply();
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  // Four bytes per pixel: in an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

}  // namespace engine
