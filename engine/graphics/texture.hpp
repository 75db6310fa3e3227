#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.hpp"

namespace engine {

// An image in memory: RGBA8 pixels, row 0 at the top. The renderer uploads it on first use and
// again whenever `version` changes, so code that edits `pixels` calls Apply().
class Texture {
 public:
  Texture() = default;
  Texture(int width, int height, Color fill = Color::clear());

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& pixels() { return pixels_; }
  // Replaces the whole image; `rgba` must hold width × height × 4 bytes.
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);

  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Marks the pixels as changed for the renderer.
  void Apply() { ++version_; }
  uint64_t version() const { return version_; }

  std::string name;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
