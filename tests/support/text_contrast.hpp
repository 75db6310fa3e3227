#pragma once
// Checks of a screenshot that every text on screen reads: for each visible text of the world's UI
// (not hidden under a later overlay), the box it is laid out in is sampled in the picture. Its most
// common colour is the background; its pixel of highest contrast to that is the text's colour; the
// pair must reach the contrast ratio of 4.5:1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "render/png_file.hpp"

namespace test_support {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline double Luminance(Rgb c) {
  auto channel = [](int v) {
    double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

inline double ContrastRatio(Rgb a, Rgb b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

struct TextSample {
  std::string path;  // object path, for messages
  std::string text;
  Rgb background, ink;
  double ratio = 0;
};

inline std::string PathOf(const engine::GameObject& o) {
  std::string path = o.name();
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

// The contrast of every visible, uncovered, non-empty text in `picture` (a frame of `world`).
inline std::vector<TextSample> SampleTexts(engine::World& world, const render::Picture& picture) {
  engine::World::Scope scope(world);
  auto& ui = world.GetSystem<engine::UiSystem>();
  std::vector<engine::UiDrawItem> items;
  ui.CollectDrawList(items);
  std::vector<TextSample> out;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (item.graphic->kind() != engine::Graphic::Kind::Text) continue;
    const auto& text = static_cast<const engine::Text&>(*item.graphic);
    if (text.text.empty() || item.color.a < 0.5f) continue;
    engine::Vector2 a = ui.CanvasToScreen(*item.canvas, {item.rect.xMin(), item.rect.yMin()});
    engine::Vector2 b = ui.CanvasToScreen(*item.canvas, {item.rect.xMax(), item.rect.yMax()});
    engine::Vector2 centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // Under a graphic drawn later (an overlay), the text is not meant to be read now.
    if (engine::Graphic* top = ui.RaycastAtScreen(centre)) {
      auto at = std::find_if(items.begin(), items.end(), [&](const auto& d) { return d.graphic == top; });
      if (at != items.end() && static_cast<size_t>(at - items.begin()) > i) continue;
    }
    int x0 = std::clamp(static_cast<int>(std::min(a.x, b.x)), 0, picture.width - 1);
    int x1 = std::clamp(static_cast<int>(std::max(a.x, b.x)), 0, picture.width - 1);
    int y0 = std::clamp(static_cast<int>(std::min(a.y, b.y)), 0, picture.height - 1);
    int y1 = std::clamp(static_cast<int>(std::max(a.y, b.y)), 0, picture.height - 1);
    if (x1 <= x0 || y1 <= y0) continue;
    std::unordered_map<uint32_t, int> counts;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const uint8_t* p = picture.at(x, y);
        ++counts[uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]];
      }
    uint32_t common =
        std::max_element(counts.begin(), counts.end(), [](auto& l, auto& r) { return l.second < r.second; })->first;
    TextSample s{
        PathOf(text.gameObject()), text.text, {int(common >> 16), int(common >> 8 & 255), int(common & 255)}, {}, 1};
    for (auto& [colour, n] : counts) {
      Rgb c{int(colour >> 16), int(colour >> 8 & 255), int(colour & 255)};
      double r = ContrastRatio(s.background, c);
      if (r > s.ratio) s.ratio = r, s.ink = c;
    }
    out.push_back(s);
  }
  return out;
}

inline int& ShotsChecked() {
  static int n = 0;
  return n;
}

// Fails for every text below 4.5:1; at least `minimum` texts must have been sampled.
inline testing::AssertionResult TextsReadable(engine::World& world, const render::Picture& picture, size_t minimum) {
  auto samples = SampleTexts(world, picture);
  std::ostringstream bad;
  for (const auto& s : samples)
    if (s.ratio < 4.5)
      bad << "\n  " << s.path << " \"" << s.text << "\": " << s.ratio << ":1, text (" << s.ink.r << ", " << s.ink.g
          << ", " << s.ink.b << ") on (" << s.background.r << ", " << s.background.g << ", " << s.background.b << ")";
  if (samples.size() < minimum)
    return testing::AssertionFailure() << "only " << samples.size() << " texts sampled, want " << minimum;
  if (!bad.str().empty()) return testing::AssertionFailure() << "texts below 4.5:1:" << bad.str();
  if (samples.empty()) return testing::AssertionSuccess() << "no texts";
  // The lowest ratio on screen, kept in the test's XML report (--gtest_output=xml).
  auto lowest = std::min_element(samples.begin(), samples.end(), [](auto& l, auto& r) { return l.ratio < r.ratio; });
  std::ostringstream figure;
  figure << lowest->ratio << " (" << lowest->path << ")";
  testing::Test::RecordProperty("lowest_contrast_" + std::to_string(++ShotsChecked()), figure.str());
  return testing::AssertionSuccess() << samples.size() << " texts";
}

}  // namespace test_support
