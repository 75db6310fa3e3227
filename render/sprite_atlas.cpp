/*
 * Draws small icons and interface shapes from formulas and caches them by name. Each shape is a
 * yes-or-no test on a point in a unit square, with an optional grey level; Rasterise samples the
 * test and turns coverage into alpha, so shapes can be joined with plain boolean operators at any
 * picture size. Make picks the shape for a name, and Find calls it on a miss and keeps the result.
 * Find changes the cache without a lock, so calls on one atlas must not overlap.
 */
#include "render/sprite_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace render {

namespace {

constexpr float kPi = 3.14159265f;

// Coverage of a shape, 4 × 4 samples per pixel, in [0, 1]. `inside` gets coordinates in 0..1 with
// y downwards; `shade` gives the grey level of a covered point.
Picture Rasterise(int w, int h, const std::function<bool(float, float)>& inside,
                  const std::function<float(float, float)>& shade = nullptr) {
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int hits = 0;
      float grey = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at the centres of a 4 × 4 grid in the pixel: in a picture 64 wide, the
          // first is at u = 0.125 / 64.
          float u = (x + (sx + 0.5f) / 4) / w, v = (y + (sy + 0.5f) / 4) / h;
          if (inside(u, v)) {
            ++hits;
            grey += shade ? shade(u, v) : 1.0f;
          }
        }
      uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
      // Grey is averaged over the covered samples only, so an edge pixel keeps the shape's colour
      // and just its alpha drops. A pixel without hits stays white under zero alpha.
      float g = hits ? grey / hits : 1.0f;
      px[0] = px[1] = px[2] = static_cast<uint8_t>(std::clamp(g, 0.f, 1.f) * 255 + 0.5f);
      // All 16 hits give 255, 8 give 127.
      px[3] = static_cast<uint8_t>(hits * 255 / 16);
    }
  return p;
}

// Even-odd test: each edge crossed by a ray going right from the point flips the answer, so the
// winding direction of the points does not matter.
bool InPolygon(const std::vector<std::pair<float, float>>& poly, float x, float y) {
  bool in = false;
  // j trails i and starts at the last point, which closes the outline without repeating the first
  // point.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    auto [xi, yi] = poly[i];
    auto [xj, yj] = poly[j];
    // The first comparison skips horizontal edges, so the division never meets yj == yi, and
    // counts a corner shared by two edges consistently.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Signed distance from a box centred on the origin with half sizes hw and hh and corner radius r:
// negative inside, zero on the edge. With halves of 0.5 and r = 0.25, the point (0.5, 0) gives 0,
// while the corner (0.5, 0.5) gives about 0.10 and is cut off.
float RoundedBoxDistance(float x, float y, float hw, float hh, float r) {
  float qx = std::fabs(x) - hw + r, qy = std::fabs(y) - hh + r;
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

std::vector<std::pair<float, float>> StarPolygon(float cx, float cy, float outer, float inner) {
  std::vector<std::pair<float, float>> pts;
  for (int i = 0; i < 10; ++i) {
    // y points down, so -90 degrees is the top tip; each step of 36 degrees alternates between tip
    // and notch.
    float a = -kPi / 2 + i * kPi / 5;
    float r = i % 2 ? inner : outer;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

Picture Star() {
  // The centre is below the middle because a star reaches 0.48 up but only about 0.39 down.
  auto outer = StarPolygon(0.5f, 0.53f, 0.48f, 0.2f);
  // The smaller star has nearly the same ratio of radii, so the grey rim (0.72) follows the
  // outline.
  auto core = StarPolygon(0.5f, 0.53f, 0.40f, 0.166f);
  return Rasterise(
      128, 128, [&](float u, float v) { return InPolygon(outer, u, v); },
      [&](float u, float v) { return InPolygon(core, u, v) ? 1.0f : 0.72f; });
}

Picture Cup() {
  auto inside = [](float u, float v) {
    // Bowl: the lower half of an ellipse under a flat rim.
    float bx = (u - 0.5f) / 0.3f, by = (v - 0.12f) / 0.42f;
    bool bowl = v >= 0.12f && bx * bx + by * by <= 1;
    // Handles: rings on both sides.
    auto ring = [&](float cx) {
      // The inner part of each ring lies over the bowl and merges with it, leaving only the outer
      // part visible as a handle.
      float d = std::hypot(u - cx, v - 0.3f);
      return d <= 0.14f && d >= 0.08f;
    };
    bool handles = ring(0.22f) || ring(0.78f);
    // The stem starts at 0.5, above the bowl's lowest point at 0.54, so no gap shows between them.
    bool stem = std::fabs(u - 0.5f) <= 0.05f && v >= 0.5f && v <= 0.78f;
    bool foot = std::fabs(u - 0.5f) <= 0.22f && v >= 0.78f && v <= 0.92f;
    return bowl || handles || stem || foot;
  };
  auto shade = [](float u, float v) {
    // A highlight on the left of the bowl, darker towards the right.
    float s = 1.0f - 0.25f * std::clamp((u - 0.35f) * 2, 0.f, 1.f);
    return v < 0.16f ? 0.8f : s;
  };
  return Rasterise(128, 128, inside, shade);
}

Picture Circle(int size) {
  return Rasterise(size, size, [](float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) <= 0.5f; });
}

Picture Ring() {
  return Rasterise(128, 128, [](float u, float v) {
    float d = std::hypot(u - 0.5f, v - 0.5f);
    return d <= 0.5f && d >= 0.36f;
  });
}

// A ring whose alpha fades round from the top: spun, it reads as "loading".
Picture Spinner() {
  Picture p = Ring();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      float a = std::atan2((x + 0.5f) / p.width - 0.5f, 0.5f - (y + 0.5f) / p.height);  // 0 at the top, clockwise
      // atan2 gives negative angles on the left half; adding a full turn makes the angle run from
      // 0 to 2π clockwise.
      if (a < 0) a += 2 * kPi;
      uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      // Scaling the existing alpha keeps the ring's smooth edges. A quarter turn from the top
      // gives a factor of 0.15 + 0.85 × 0.25, about 0.36.
      px[3] = static_cast<uint8_t>(px[3] * (0.15f + 0.85f * (a / (2 * kPi))));
    }
  return p;
}

Picture Panel() {
  return Rasterise(64, 64,
                   [](float u, float v) { return RoundedBoxDistance(u - 0.5f, v - 0.5f, 0.5f, 0.5f, 0.36f) <= 0; });
}

Picture ButtonFace() {
  auto inside = [](float u, float v) { return RoundedBoxDistance(u - 0.5f, v - 0.5f, 0.5f, 0.5f, 0.25f) <= 0; };
  // Light top, a darker lip along the bottom edge.
  auto shade = [](float u, float v) {
    // The second box ends at 0.92 of the height, so what lies outside it is a lip about 5 pixels
    // high that follows the rounded corners.
    bool lip = RoundedBoxDistance(u - 0.5f, v - 0.46f, 0.5f, 0.46f, 0.25f) > 0;
    return lip ? 0.7f : 1.0f - 0.12f * v;
  };
  return Rasterise(64, 64, inside, shade);
}

Picture Checkmark() {
  std::vector<std::pair<float, float>> poly = {{0.1f, 0.55f}, {0.22f, 0.42f}, {0.4f, 0.6f},
                                               {0.8f, 0.18f}, {0.92f, 0.3f},  {0.4f, 0.84f}};
  return Rasterise(64, 64, [&](float u, float v) { return InPolygon(poly, u, v); });
}

Picture Arrow() {
  std::vector<std::pair<float, float>> poly = {{0.1f, 0.5f},  {0.55f, 0.1f},  {0.55f, 0.32f}, {0.9f, 0.32f},
                                               {0.9f, 0.68f}, {0.55f, 0.68f}, {0.55f, 0.9f}};
  return Rasterise(64, 64, [&](float u, float v) { return InPolygon(poly, u, v); });
}

// A horse's head in profile, for icons and the splash.
Picture HorseIcon() {
  std::vector<std::pair<float, float>> poly = {
      {0.30f, 0.92f}, {0.34f, 0.55f}, {0.40f, 0.30f}, {0.48f, 0.12f}, {0.52f, 0.04f}, {0.56f, 0.14f}, {0.64f, 0.16f},
      {0.80f, 0.36f}, {0.90f, 0.50f}, {0.86f, 0.58f}, {0.74f, 0.56f}, {0.62f, 0.48f}, {0.62f, 0.92f}};
  auto eye = [](float u, float v) { return std::hypot(u - 0.60f, v - 0.30f) < 0.035f; };
  return Rasterise(
      128, 128, [&](float u, float v) { return InPolygon(poly, u, v); },
      [&](float u, float v) { return eye(u, v) ? 0.2f : 1.0f; });
}

// A five-pointed star's outline (the unearned star of a result row).
Picture StarEmpty() {
  // The outer star is the same as in Star(), so the two pictures line up when one replaces the
  // other.
  auto outer = StarPolygon(0.5f, 0.53f, 0.48f, 0.2f);
  auto inner = StarPolygon(0.5f, 0.53f, 0.36f, 0.15f);
  return Rasterise(128, 128, [&](float u, float v) { return InPolygon(outer, u, v) && !InPolygon(inner, u, v); });
}

bool Speaker(float u, float v) {
  // The body ends at u = 0.52, which leaves the right side free for Waves or the cross.
  std::vector<std::pair<float, float>> body = {{0.12f, 0.38f}, {0.3f, 0.38f}, {0.52f, 0.18f},
                                               {0.52f, 0.82f}, {0.3f, 0.62f}, {0.12f, 0.62f}};
  return InPolygon(body, u, v);
}

bool Waves(float u, float v) {
  if (u < 0.58f) return false;
  float d = std::hypot(u - 0.5f, v - 0.5f);
  bool arc1 = d > 0.16f && d<0.22f, arc2 = d> 0.3f && d < 0.36f;
  // Keeps the part of the two rings within about 48 degrees of the horizontal, so they read as
  // sound waves.
  return (arc1 || arc2) && std::fabs(v - 0.5f) < (u - 0.5f) * 1.1f;
}

// A diagonal cross in the right half (the "off" mark over an icon).
bool CrossMark(float u, float v, float cx, float cy, float r, float width) {
  // The arguments set the place and size: "cross" is centred in its picture, "sound_off" puts a
  // small one beside the speaker. The square of half side r trims the ends of both strokes.
  float x = u - cx, y = v - cy;
  if (std::fabs(x) > r || std::fabs(y) > r) return false;
  return std::fabs(x - y) < width || std::fabs(x + y) < width;
}

bool Note(float u, float v) {
  // Dividing by 1.3 widens the head to a half width of 0.13 against a half height of 0.1, so its
  // right edge lies within the stem.
  bool head1 = std::hypot((u - 0.3f) / 1.3f, v - 0.74f) < 0.1f;
  bool head2 = std::hypot((u - 0.68f) / 1.3f, v - 0.66f) < 0.1f;
  bool stem1 = u > 0.4f && u < 0.46f && v > 0.2f && v < 0.74f;
  bool stem2 = u > 0.78f && u < 0.84f && v > 0.12f && v < 0.66f;
  // The beam joining the stems, sloping up to the right.
  float beamTop = 0.2f - (u - 0.4f) * 0.2f;
  bool beam = u > 0.4f && u < 0.84f && v > beamTop && v < beamTop + 0.1f;
  return head1 || head2 || stem1 || stem2 || beam;
}

Picture Coin() {
  return Rasterise(
      128, 128, [](float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) <= 0.48f; },
      [](float u, float v) {
        float d = std::hypot(u - 0.5f, v - 0.5f);
        return d > 0.36f && d < 0.41f ? 0.7f : 1.0f;  // the raised rim
      });
}

Picture White() {
  Picture p;
  p.width = p.height = 4;
  // 4 × 4 pixels of 4 bytes, all opaque white, so a tint shows as a flat colour.
  p.rgba.assign(64, 255);
  return p;
}

}  // namespace

// A new sprite needs its name here and a branch in Make; nothing else ties the two together.
const std::vector<std::string>& SpriteAtlas::Names() {
  static const std::vector<std::string> names = {
      "star",  "star_empty", "cup",  "panel_rounded", "button",   "circle",    "ring",     "spinner",   "checkmark",
      "cross", "arrow",      "coin", "horse_icon",    "sound_on", "sound_off", "music_on", "music_off", "white"};
  return names;
}

bool SpriteAtlas::Make(std::string_view name, ProceduralSprite& out) {
  out.name = std::string(name);
  // Reset first, so a reused `out` does not keep the border of an earlier sprite. For an unknown
  // name, `out` has its name and border changed but its picture left alone.
  out.border = 0;
  // A border must cover the rounded corner: the panel's radius is 0.36 × 64, about 23 pixels,
  // under a border of 24; the button's is 16 under 18.
  if (name == "star") out.picture = Star();
  else if (name == "cup") out.picture = Cup();
  else if (name == "panel_rounded") out.picture = Panel(), out.border = 24;
  else if (name == "button") out.picture = ButtonFace(), out.border = 18;
  else if (name == "circle") out.picture = Circle(128);
  else if (name == "ring") out.picture = Ring();
  else if (name == "spinner") out.picture = Spinner();
  else if (name == "checkmark") out.picture = Checkmark();
  else if (name == "arrow") out.picture = Arrow();
  else if (name == "horse_icon") out.picture = HorseIcon();
  else if (name == "white") out.picture = White();
  else if (name == "star_empty") out.picture = StarEmpty();
  else if (name == "coin") out.picture = Coin();
  else if (name == "cross")
    out.picture = Rasterise(64, 64, [](float u, float v) { return CrossMark(u, v, 0.5f, 0.5f, 0.4f, 0.09f); });
  else if (name == "sound_on")
    out.picture = Rasterise(128, 128, [](float u, float v) { return Speaker(u, v) || Waves(u, v); });
  else if (name == "sound_off")
    out.picture = Rasterise(
        128, 128, [](float u, float v) { return Speaker(u, v) || CrossMark(u, v, 0.76f, 0.5f, 0.14f, 0.04f); });
  else if (name == "music_on") out.picture = Rasterise(128, 128, [](float u, float v) { return Note(u, v); });
  else if (name == "music_off")
    out.picture = Rasterise(128, 128, [](float u, float v) {
      // The note with a slash through it, the slash cut out of the note around it.
      float d = std::fabs((u - 0.5f) - (v - 0.5f)) / 1.414f;
      // d is the distance from the falling diagonal. The slash fills d below 0.035 and the note
      // resumes beyond 0.07, which leaves a clear gap on both sides; the circle trims the slash's
      // ends.
      return (Note(u, v) && d > 0.07f) || (d < 0.035f && std::hypot(u - 0.5f, v - 0.5f) < 0.46f);
    });
  else return false;
  return true;
}

const ProceduralSprite* SpriteAtlas::Find(std::string_view name) {
  for (const auto& s : made_)
    if (s.name == name) return &s;
  ProceduralSprite s;
  // A failed name is not remembered, so asking again runs Make again.
  if (!Make(name, s)) return nullptr;
  made_.push_back(std::move(s));
  return &made_.back();
}

}  // namespace render
