#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace base {

// An RGBA8 picture, row 0 at the top.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// PNG in memory through libpng's simplified API; every layer that reads or writes PNG uses this.
struct PngCodec {
  // Pictures larger than this a side are refused before any memory is set aside for them.
  static constexpr int kMaxSide = 8192;

  static bool HasSignature(std::span<const std::uint8_t> bytes);
  // Any PNG libpng reads, as RGBA8. Nothing for bytes that are not a PNG (a text answer, a cut-off
  // download) or a picture above kMaxSide; `error` says why.
  static std::optional<RgbaPicture> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  // width x height x 4 bytes of RGBA8 as a PNG; with `withAlpha` false the alpha channel is dropped.
  static std::optional<std::vector<std::uint8_t>> Encode(int width, int height, std::span<const std::uint8_t> rgba,
                                                         bool withAlpha = true, std::string* error = nullptr);
};

}  // namespace base
