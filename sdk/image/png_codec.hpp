#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/graphics/texture.hpp"

namespace sdk {

// PNG in memory, for pictures that travel over HTTP (profile pictures, shared screenshots).
struct PngCodec {
  // Any PNG the platform's library reads, as RGBA8 with row 0 at the top. Nothing for bytes that
  // are not a PNG (a text answer, a cut-off download); `error` says why.
  static engine::TexturePtr Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);
  // RGBA8 pixels (width × height × 4 bytes, row 0 at the top) as a PNG; with `withAlpha` false the
  // alpha channel is dropped (an RGB image).
  static std::optional<std::vector<uint8_t>> Encode(int width, int height, std::span<const uint8_t> rgba,
                                                    bool withAlpha, std::string* error = nullptr);
};

}  // namespace sdk
