#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/texture.hpp"

namespace engine {

// PNG and JPEG pictures to and from textures (PNG through base/, JPEG through libjpeg).
struct ImageCodec {
  static constexpr int kMaxSide =
      8192;  // as for PNG in base/  // larger pictures are refused rather than filling memory

  // Decodes a PNG or JPEG (told apart by their signatures); nullptr with `error` set otherwise.
  static TexturePtr Decode(std::string_view bytes, std::string* error = nullptr);
  static std::vector<uint8_t> EncodePng(const Texture& texture);
};

}  // namespace engine
