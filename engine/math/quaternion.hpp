/*
 * Builds rotations from an axis, Euler angles or a viewing direction, combines and blends them,
 * and applies them to vectors. The formulas for rotating, inverting and measuring angles assume
 * unit length, which the component constructor does not enforce; normalized restores it after
 * drift. Since q and -q are the same rotation, Angle and Slerp deal with the sign explicitly.
 */
#pragma once

#include <cmath>

#include "engine/math/vector3.hpp"

namespace engine {

// Unit quaternion; Euler angles in degrees, applied z, then x, then y (a left-handed, y-up world
// whose forward is +z).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    // Quaternions use half the angle, here converted to radians: 90 degrees about y gives roughly
    // (0, 0.707, 0, 0.707).
    float h = degrees * 0.5f * 0.017453292519943295f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }

  static Quaternion Euler(float ex, float ey, float ez) {
    // The right-hand factor acts first, so this applies z, then x, then y. eulerAngles is derived
    // for this order and must change with it.
    return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }

  // Rotation that turns +z towards `forward` with `up` kept as close as possible.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-12f) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // Looking straight up with the default up leaves no cross product to normalize, so the x axis
    // serves as right.
    if (r.sqrMagnitude() < 1e-12f) r = Vector3::right();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch solves for a component that is safely away from zero and divides by s, four
    // times that component. No rotation gives trace 3, s = 4 and w = 1; a half turn about y gives
    // trace -1, where w is 0, and the y branch finds s = 4 and y = 1.
    if (trace > 0) {
      float s = std::sqrt(trace + 1.0f) * 2;
      q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
      float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
      q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
      float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
      q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
      float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
      q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
  }

  // The Hamilton product: (a * b) * v equals a * (b * v), and swapping the operands generally
  // gives another rotation.
  constexpr Quaternion operator*(Quaternion b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }

  // Expands q * v * inverse(q) into two cross products, which holds just for unit length.
  constexpr Vector3 operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }

  // This is the conjugate, which equals the inverse for a unit quaternion.
  constexpr Quaternion inverse() const { return {-x, -y, -z, w}; }
  Quaternion normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > 1e-9f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
  }
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  // Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b) {
    float d = std::fabs(Dot(a, b));
    // Rounding can push the dot product of equal rotations above 1, where acos would return NaN.
    d = d > 1 ? 1 : d;
    return 2.0f * std::acos(d) * 57.29577951308232f;
  }

  static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    float c = Dot(a, b);
    // Negating b keeps its rotation but puts it on the near side of a, so the blend takes the
    // shorter way round.
    if (c < 0) {
      b = {-b.x, -b.y, -b.z, -b.w};
      c = -c;
    }
    // For almost equal rotations sin(th) approaches 0 and the division below loses precision; a
    // normalized straight-line blend is close enough here.
    if (c > 0.9995f) {
      return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
          .normalized();
    }
    float th = std::acos(c);
    float s = std::sin(th);
    // Halfway between rotations 90 degrees apart, th is 45 degrees and both weights are about
    // 0.541.
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  }

  // Euler angles in degrees in 0..360, the inverse of Euler().
  Vector3 eulerAngles() const {
    auto deg = [](float r) {
      // -30 wraps to 330. A tiny negative such as -1e-6 rounds to exactly 360 after the addition,
      // and the second loop then takes it to 0.
      float d = r * 57.29577951308232f;
      while (d < 0) d += 360.f;
      while (d >= 360.f) d -= 360.f;
      return d;
    };
    float sx = 2.0f * (w * x - y * z);
    // Keeps rounding errors out of asin, which returns NaN beyond 1 in magnitude.
    sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
    float ex = std::asin(sx);
    float ey, ez;
    // Within about 0.8 degrees of x = ±90, y and z turn about the same axis and cannot be
    // separated, so z is set to 0 and y carries the whole turn.
    if (std::fabs(sx) > 0.9999f) {
      ey = std::atan2(-2.0f * (x * z - w * y), 1 - 2.0f * (y * y + z * z));
      ez = 0;
    } else {
      ey = std::atan2(2.0f * (x * z + w * y), 1 - 2.0f * (x * x + y * y));
      ez = std::atan2(2.0f * (x * y + w * z), 1 - 2.0f * (x * x + z * z));
    }
    return {deg(ex), deg(ey), deg(ez)};
  }

  // Compares components, so q and -q differ here although Angle between them is 0.
  constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace engine
