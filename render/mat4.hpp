#pragma once

#include <cmath>

#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

namespace render {

// A 4 × 4 matrix in column-major order, as OpenGL reads it: m[col * 4 + row].
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 Identity() { return {}; }

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  // Scale, then rotate, then move: the place of an object relative to its parent.
  static Mat4 TRS(engine::Vector3 p, engine::Quaternion q, engine::Vector3 s) {
    Mat4 r;
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float r00 = 1 - 2 * (y * y + z * z), r01 = 2 * (x * y - w * z), r02 = 2 * (x * z + w * y);
    float r10 = 2 * (x * y + w * z), r11 = 1 - 2 * (x * x + z * z), r12 = 2 * (y * z - w * x);
    float r20 = 2 * (x * z - w * y), r21 = 2 * (y * z + w * x), r22 = 1 - 2 * (x * x + y * y);
    r.m[0] = r00 * s.x, r.m[1] = r10 * s.x, r.m[2] = r20 * s.x, r.m[3] = 0;
    r.m[4] = r01 * s.y, r.m[5] = r11 * s.y, r.m[6] = r21 * s.y, r.m[7] = 0;
    r.m[8] = r02 * s.z, r.m[9] = r12 * s.z, r.m[10] = r22 * s.z, r.m[11] = 0;
    r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z, r.m[15] = 1;
    return r;
  }

  // From the world into the space of a camera at `p` turned by `q` (x right, y up, z forward).
  static Mat4 View(engine::Vector3 p, engine::Quaternion q) {
    Mat4 rot = TRS({}, q.inverse(), engine::Vector3::one());
    Mat4 move;
    move.m[12] = -p.x, move.m[13] = -p.y, move.m[14] = -p.z;
    return rot * move;
  }

  // Perspective for a camera looking along +z; depth maps near → -1 and far → +1.
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    Mat4 r;
    float f = 1.0f / std::tan(fovYDegrees * 0.5f * 0.017453292519943295f);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farPlane + nearPlane) / (farPlane - nearPlane);
    r.m[11] = 1;
    r.m[14] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
    r.m[15] = 0;
    return r;
  }

  // Pixels with y down (UI space) to clip space.
  static Mat4 Ortho2D(float width, float height) {
    Mat4 r;
    r.m[0] = 2 / width;
    r.m[5] = -2 / height;
    r.m[10] = -1;
    r.m[12] = -1;
    r.m[13] = 1;
    return r;
  }

  Mat4 operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * b.m[c * 4 + k];
        r.m[c * 4 + row] = s;
      }
    return r;
  }

  // An affine product that skips the bottom row (both matrices place objects, neither projects).
  Mat4 AffineMul(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 3; ++row)
        r.m[c * 4 + row] = m[row] * b.m[c * 4] + m[4 + row] * b.m[c * 4 + 1] + m[8 + row] * b.m[c * 4 + 2] +
                           (c == 3 ? m[12 + row] : 0);
    r.m[3] = r.m[7] = r.m[11] = 0;
    r.m[15] = 1;
    return r;
  }

  engine::Vector3 TransformPoint(engine::Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
  }
  // x, y, z and w of the product with (v, 1).
  void Project(engine::Vector3 v, float out[4]) const {
    for (int row = 0; row < 4; ++row) out[row] = m[row] * v.x + m[4 + row] * v.y + m[8 + row] * v.z + m[12 + row];
  }
};

}  // namespace render
