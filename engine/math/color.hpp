/*
 * A plain RGBA value with named constants, usable in constant expressions. Components are stored
 * as given, with no clamping, and a default-constructed color is opaque white.
 */
#pragma once

#include <cstdint>

namespace engine {

// Linear RGBA with components in 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  // Scales by 1/255 without any gamma conversion: 255 becomes 1 and 128 about 0.502.
  static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // A slightly warm yellow, so it does not equal Color(1, 1, 0).
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  // Exact float comparison; values computed in different ways may differ by rounding.
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
