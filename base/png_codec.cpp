/*
 * Converts between PNG bytes and tightly packed 8-bit pixels. Both directions start from a zeroed
 * png_image and report failure as an empty optional, with the reason in the caller's string if one
 * was passed. Decoding reads the header, checks the size and then reads the pixels; encoding asks
 * libpng for the output size and then writes.
 */
#include "base/png_codec.hpp"

#include <png.h>

#include <cstring>

namespace base {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

png_image EmptyImage() {
  png_image image;
  // libpng expects the structure zeroed and the version set before its first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

}  // namespace

bool PngCodec::HasSignature(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::optional<RgbaPicture> PngCodec::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  png_image image = EmptyImage();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    SetError(error, std::string("not a PNG picture: ") + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  // Only the header has been read here. The largest picture let through takes 8192 x 8192 x 4 =
  // 268,435,456 bytes.
  if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(kMaxSide) ||
      image.height > static_cast<png_uint_32>(kMaxSide)) {
    SetError(error, "PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels refused");
    png_image_free(&image);
    return std::nullopt;
  }
  // The format must be set before PNG_IMAGE_SIZE, which depends on it: a 2x3 picture gives 24
  // bytes. It also makes libpng convert other colour types to RGBA.
  image.format = PNG_FORMAT_RGBA;
  RgbaPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    SetError(error, std::string("broken PNG picture: ") + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

std::optional<std::vector<std::uint8_t>> PngCodec::Encode(int width, int height, std::span<const std::uint8_t> rgba,
                                                          bool withAlpha, std::string* error) {
  // The cast widens the product before multiplying, so large sides do not overflow int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    SetError(error, "pixels do not match a " + std::to_string(width) + "x" + std::to_string(height) + " picture");
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgb;
  const void* source = rgba.data();
  if (!withAlpha) {
    rgb.resize(static_cast<size_t>(width) * height * 3);
    // Copies three of every four bytes: the third pixel moves from offset 8 to offset 6.
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) std::memcpy(&rgb[j], &rgba[i], 3);
    source = rgb.data();
  }
  png_image image = EmptyImage();
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes no picture and stores the needed byte count in size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, source, 0, nullptr)) {
    SetError(error, std::string("PNG encoding failed: ") + image.message);
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr)) {
    SetError(error, std::string("PNG encoding failed: ") + image.message);
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace base
