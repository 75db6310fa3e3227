/*
 * Draws a plain head-and-shoulders picture for a user id and encodes it as PNG. The id alone picks
 * the background colour, a paler tint of it fills the figure, and each pixel is tested against a
 * circle and an ellipse. No state is kept, so the same id and size draw the same pixels.
 */
#include "server/web/social_picture.hpp"

#include "base/png_codec.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace server {

namespace {

struct Rgb {
  float r, g, b;
};

// A bright colour from the id (FNV-1a hash for the hue), so every user keeps the same one.
Rgb ColourOf(std::string_view id) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : id) h = (h ^ c) * 16777619u;
  const float hue = static_cast<float>(h % 360) / 60.0f;
  const float s = 0.55f, v = 0.80f;
  // HSV to RGB. For h % 360 = 90, hue is 1.5, c 0.44, x 0.22 and m 0.36, so case 1 gives (0.58,
  // 0.80, 0.36).
  const float c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1)), m = v - c;
  Rgb out{};
  switch (static_cast<int>(hue)) {
    case 0: out = {c, x, 0}; break;
    case 1: out = {x, c, 0}; break;
    case 2: out = {0, c, x}; break;
    case 3: out = {0, x, c}; break;
    case 4: out = {x, 0, c}; break;
    default: out = {c, 0, x}; break;
  }
  return {out.r + m, out.g + m, out.b + m};
}

}  // namespace

std::vector<std::uint8_t> SocialPicture::Make(std::string_view userId, int width, int height) {
  const Rgb back = ColourOf(userId);
  const Rgb figure{std::min(1.0f, back.r * 0.35f + 0.65f), std::min(1.0f, back.g * 0.35f + 0.65f),
                   std::min(1.0f, back.b * 0.35f + 0.65f)};
  // Filled with 255 so that alpha is already opaque; the loop writes only the three colour bytes.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
  const float side = static_cast<float>(std::min(width, height));
  const float cx = width / 2.0f;
  const float headY = height * 0.40f, headR = side * 0.20f;
  // The ellipse is centred near the bottom edge, so little more than its upper half shows, as
  // shoulders.
  const float bodyY = height * 0.98f, bodyRx = side * 0.38f, bodyRy = side * 0.34f;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float dh = std::hypot(px - cx, py - headY) / headR;
      const float bx = (px - cx) / bodyRx, by = (py - bodyY) / bodyRy;
      const bool inFigure = dh <= 1 || bx * bx + by * by <= 1;
      const Rgb& c = inFigure ? figure : back;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(c.r * 255);
      p[1] = static_cast<std::uint8_t>(c.g * 255);
      p[2] = static_cast<std::uint8_t>(c.b * 255);
    }
  }
  std::string error;
  auto png = base::PngCodec::Encode(width, height, rgba, false, &error);
  if (!png) throw std::runtime_error(error);
  return std::move(*png);
}

}  // namespace server
