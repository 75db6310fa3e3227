/*
 * Turns PNG bytes in memory into a texture and RGBA8 pixels back into PNG bytes, through libpng's
 * simplified png_image interface. Decoding reads the header, checks the size and only then
 * reserves and fills the pixels. Encoding checks the pixel count, packs the pixels without alpha
 * if asked, and runs libpng twice, to measure and then to write.
 */
#include "sdk/image/png_codec.hpp"

#include <png.h>

#include <cstring>

namespace sdk {

namespace {
// Pictures larger than this are refused before any memory is set aside for them.
constexpr uint32_t kMaxSide = 8192;
}  // namespace

engine::TexturePtr PngCodec::Decode(std::span<const uint8_t> bytes, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Reads the header only, so the size can be judged before the pixels are allocated.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    if (error) *error = std::string("not a PNG picture: ") + image.message;
    png_image_free(&image);
    return nullptr;
  }
  // 8192x8192 still passes and takes 8192 * 8192 * 4 = 268,435,456 bytes; 8193x1 does not.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    if (error) *error = "picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " refused";
    png_image_free(&image);
    return nullptr;
  }
  // Must come before PNG_IMAGE_SIZE, which computes from it; libpng converts other pixel layouts
  // to this one.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    if (error) *error = std::string("broken PNG picture: ") + image.message;
    png_image_free(&image);
    return nullptr;
  }
  auto texture = std::make_shared<engine::Texture>();
  texture->SetPixels(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
  return texture;
}

std::optional<std::vector<uint8_t>> PngCodec::Encode(int width, int height, std::span<const uint8_t> rgba,
                                                     bool withAlpha, std::string* error) {
  // The cast makes the product a size_t, not an int; 2x2 needs exactly 16 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    if (error) *error = "pixels do not match a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
    return std::nullopt;
  }
  std::vector<uint8_t> rgb;
  const void* source = rgba.data();
  if (!withAlpha) {
    rgb.resize(static_cast<size_t>(width) * height * 3);
    // Pixel 1 moves from bytes 4-6 to bytes 3-5.
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) std::memcpy(&rgb[j], &rgba[i], 3);
    source = rgb.data();
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer libpng only reports the size needed.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, source, 0, nullptr)) {
    if (error) *error = std::string("PNG encoding failed: ") + image.message;
    return std::nullopt;
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr)) {
    if (error) *error = std::string("PNG encoding failed: ") + image.message;
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace sdk
