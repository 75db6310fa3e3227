/*
 * Draws a small scene by testing each pixel against simple shapes and encodes the result with
 * libjpeg. Make turns the hash of the app id into a hue, mixes that accent into some of the
 * colours and paints from back to front: a later test that matches overwrites the colour set by
 * earlier ones, so the order of the tests is the order of the layers. The finished RGB rows go to
 * EncodeJpeg, which returns the bytes or throws.
 */
#include "server/web/promotion_picture.hpp"

#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace server {

namespace {

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// `h` runs from 0 to 1 round the colour wheel, and each channel stays between 0.25 and 0.85. At h
// = 0 the k values are 5, 3 and 1, which give 0.85, 0.25 and 0.25: a soft red.
Rgb Hue(float h) {
  auto f = [h](float n) {
    const float k = std::fmod(n + h * 6, 6.0f);
    return 0.85f - 0.6f * std::max(0.0f, std::min({k, 4 - k, 1.0f}));
  };
  return {f(5), f(3), f(1)};
}

bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

bool InBox(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  // libjpeg's own error_exit ends the process, and a replacement must not return. Throwing hands
  // the failure to the catch below, which releases both the encoder and the buffer.
  errors.error_exit = [](j_common_ptr) { throw std::runtime_error("the picture could not be encoded"); };
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_create_compress(&info);
  try {
    // Given a null pointer and size 0, libjpeg allocates the buffer itself and grows it as needed.
    // Address and size are final only after jpeg_finish_compress, and freeing the buffer is left
    // to the caller.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 88, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(info.next_scanline) * width * 3]);
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
  } catch (...) {
    jpeg_destroy_compress(&info);
    std::free(out);
    throw;
  }
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> PromotionPicture::Make(std::string_view appId, int width, int height) {
  const float hue = static_cast<float>(std::hash<std::string_view>{}(appId) % 360) / 360.0f;
  const Rgb accent = Hue(hue);
  const Rgb skyTop{0.35f, 0.6f, 0.9f}, skyLow{0.85f, 0.92f, 0.98f};
  const Rgb hill = Mix({0.25f, 0.55f, 0.3f}, accent, 0.25f), grass{0.4f, 0.68f, 0.32f};
  const Rgb dirt{0.72f, 0.52f, 0.33f}, rail{0.95f, 0.95f, 0.95f};
  const Rgb coat = Mix({0.45f, 0.25f, 0.12f}, accent, 0.2f), silks = accent;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (int yi = 0; yi < height; ++yi) {
    for (int xi = 0; xi < width; ++xi) {
      const float x = (xi + 0.5f) / w, y = (yi + 0.5f) / h;  // 0..1, y down
      Rgb c = Mix(skyTop, skyLow, std::min(1.0f, y / 0.55f));
      // The horizontal radius is scaled by h / w so that the disc is round in pixels: at 960 by
      // 540 both radii come to about 68.
      if (InEllipse(x, y, 0.82f, 0.18f, 0.07f * h / w * 1.8f, 0.07f * 1.8f)) c = {1.0f, 0.9f, 0.55f};
      if (y > 0.5f - 0.08f * std::sin(x * 7 + hue * 6)) c = hill;
      if (y > 0.6f) c = grass;
      if (y > 0.66f && y < 0.9f) c = dirt;
      if (std::fabs(y - 0.66f) < 0.008f || std::fabs(y - 0.9f) < 0.008f) c = rail;
      // The horse, mid-stride, with its rider in the app's colours.
      const float hx = 0.42f, hy = 0.62f;
      const bool body = InEllipse(x, y, hx, hy, 0.11f, 0.075f);
      const bool neck = InBox(x, y, hx + 0.07f, hy - 0.15f, hx + 0.12f, hy - 0.02f);
      const bool head = InEllipse(x, y, hx + 0.14f, hy - 0.15f, 0.045f, 0.035f);
      bool legs = false;
      for (float lx : {-0.08f, -0.04f, 0.05f, 0.09f}) {
        // The shift grows with the distance below the body's centre: at y = hy + 0.2 it is 0.07,
        // leftwards for the two hind legs and rightwards for the two front ones, which spreads
        // them into a stride.
        const float lean = (lx < 0 ? -1 : 1) * (y - hy) * 0.35f;
        legs = legs || InBox(x - lean, y, hx + lx - 0.012f, hy + 0.03f, hx + lx + 0.012f, hy + 0.2f);
      }
      const bool tail = InBox(x, y, hx - 0.16f, hy - 0.05f, hx - 0.1f, hy - 0.01f);
      if (body || neck || head || legs || tail) c = coat;
      if (InEllipse(x, y, hx - 0.01f, hy - 0.13f, 0.035f, 0.06f)) c = silks;
      if (InEllipse(x, y, hx + 0.005f, hy - 0.215f, 0.022f, 0.028f)) c = Mix(silks, {1, 1, 1}, 0.5f);
      // A band across the bottom in the app's colour.
      if (y > 0.92f) c = Mix(accent, {0.1f, 0.1f, 0.15f}, 0.35f);
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(yi) * width + xi) * 3];
      // Clamped first, since converting a float outside the byte's range is undefined.
      p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255);
      p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255);
      p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255);
    }
  }
  return EncodeJpeg(rgb, width, height);
}

}  // namespace server
