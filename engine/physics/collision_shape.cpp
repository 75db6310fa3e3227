#include "engine/physics/collision_shape.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/ray.hpp"

namespace engine {

namespace {

using T = CollisionShape::Type;

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
  Vector3 ab = b - a;
  float len2 = ab.sqrMagnitude();
  if (len2 < 1e-12f) return a;
  float t = std::clamp(Vector3::Dot(p - a, ab) / len2, 0.f, 1.f);
  return a + ab * t;
}

// Squared distance between segments p1q1 and p2q2 (the classic clamped closest-points solution).
float SegmentSegmentDist2(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::Dot(d2, r);
  float s = 0, t = 0;
  const float eps = 1e-12f;
  if (a <= eps && e <= eps) return r.sqrMagnitude();
  if (a <= eps) {
    t = std::clamp(f / e, 0.f, 1.f);
  } else {
    float c = Vector3::Dot(d1, r);
    if (e <= eps) {
      s = std::clamp(-c / a, 0.f, 1.f);
    } else {
      float b = Vector3::Dot(d1, d2), denom = a * e - b * b;
      s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.f, 1.f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.f, 1.f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

// Squared distance from a point to a box (in world space).
float PointBoxDist2(const CollisionShape& box, Vector3 p) {
  Vector3 local = box.rotation.inverse() * (p - box.center);
  Vector3 h = box.halfExtents;
  Vector3 q{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
  return (local - q).sqrMagnitude();
}

// The rotation's images of right, up and forward (the columns of its matrix), from shared terms.
void FaceAxes(const Quaternion& q, Vector3 out[3]) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  out[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
  out[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
  out[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
}

// `shift` moves A before the test (a sample of a mover along its step) without copying it.
bool BoxBox(const CollisionShape& A, Vector3 shift, const CollisionShape& B) {
  Vector3 d = B.center - (A.center + shift);
  // Boxes turned alike (unturned ones, most often) share their face axes, and the cross products of
  // those are the same axes again or nothing: the three face axes decide, in the boxes' own frame.
  const Quaternion& qa = A.rotation;
  const Quaternion& qb = B.rotation;
  if (qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w) {
    bool unturned = qa.x == 0 && qa.y == 0 && qa.z == 0 && qa.w == 1;
    Vector3 local = unturned ? d : qa.inverse() * d;
    Vector3 h = A.halfExtents + B.halfExtents;
    return std::fabs(local.x) <= h.x + 1e-5f && std::fabs(local.y) <= h.y + 1e-5f && std::fabs(local.z) <= h.z + 1e-5f;
  }
  constexpr float kSlack = 1e-5f;
  // Boxes turned about the vertical only (horses, markers and hurdles on flat ground): the vertical
  // is a face axis of both, every cross product of face axes is a face axis again (or the vertical,
  // or nothing), and the five face axes decide. The terms are the ones of the full test below.
  if (qa.x == 0 && qa.z == 0 && qb.x == 0 && qb.z == 0) {
    if (std::fabs(d.y) > A.halfExtents.y + B.halfExtents.y + kSlack) return false;
    const float ayy = 2 * (qa.y * qa.y), awy = 2 * (qa.w * qa.y);
    const float byy = 2 * (qb.y * qb.y), bwy = 2 * (qb.w * qb.y);
    // Right and forward of each, in (x, z).
    const float a0x = 1 - ayy, a0z = -awy, a2x = awy, a2z = 1 - ayy;
    const float b0x = 1 - byy, b0z = -bwy, b2x = bwy, b2z = 1 - byy;
    const float r00 = std::fabs(a0x * b0x + a0z * b0z), r02 = std::fabs(a0x * b2x + a0z * b2z);
    const float r20 = std::fabs(a2x * b0x + a2z * b0z), r22 = std::fabs(a2x * b2x + a2z * b2z);
    const float hax = A.halfExtents.x, haz = A.halfExtents.z, hbx = B.halfExtents.x, hbz = B.halfExtents.z;
    // Written as "not separated", like the full test, so that a NaN decides the same way.
    return !(std::fabs(d.x * a0x + d.z * a0z) > hax + (hbx * r00 + hbz * r02) + kSlack ||
             std::fabs(d.x * a2x + d.z * a2z) > haz + (hbx * r20 + hbz * r22) + kSlack ||
             std::fabs(d.x * b0x + d.z * b0z) > (hax * r00 + haz * r20) + hbx + kSlack ||
             std::fabs(d.x * b2x + d.z * b2z) > (hax * r02 + haz * r22) + hbz + kSlack);
  }
  Vector3 ax[3], bx[3];
  FaceAxes(A.rotation, ax);
  FaceAxes(B.rotation, bx);
  const float ha[3] = {A.halfExtents.x, A.halfExtents.y, A.halfExtents.z};
  const float hb[3] = {B.halfExtents.x, B.halfExtents.y, B.halfExtents.z};
  // The separating-axis test on the 15 axes, with the projections of the boxes' axes on each other
  // taken once: the face axes are unit and at right angles, so a box's extent along one of its own
  // axes is its half-size, and along a cross product of an axis of each box it is made of the
  // dot products of the third axes.
  float r[3][3], ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = Vector3::Dot(ax[i], bx[j]);
      ar[i][j] = std::fabs(r[i][j]);
    }
  for (int i = 0; i < 3; ++i) {
    const float rb = hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2];
    if (std::fabs(Vector3::Dot(d, ax[i])) > ha[i] + rb + kSlack) return false;
    const float ra = ha[0] * ar[0][i] + ha[1] * ar[1][i] + ha[2] * ar[2][i];
    if (std::fabs(Vector3::Dot(d, bx[i])) > ra + hb[i] + kSlack) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const Vector3 axis = Vector3::Cross(ax[i], bx[j]);
      const float len2 = axis.sqrMagnitude();
      if (len2 < 1e-10f) continue;  // parallel edges give no axis
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
      const float rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
      if (std::fabs(Vector3::Dot(d, axis)) > ra + rb + kSlack * std::sqrt(len2)) return false;
    }
  }
  return true;
}

bool BoxCapsule(const CollisionShape& box, const CollisionShape& cap) {
  // The distance from a point moving along the segment to a convex box is convex in the
  // parameter, so a ternary search finds its minimum.
  // Any point of the segment within the radius decides at once.
  const float r2 = cap.radius * cap.radius;
  auto f = [&](float t) { return PointBoxDist2(box, cap.a + (cap.b - cap.a) * t); };
  if (f(0) <= r2 || f(1) <= r2) return true;
  float lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    float f1 = f(m1), f2 = f(m2);
    if (f1 <= r2 || f2 <= r2) return true;
    if (f1 <= f2) hi = m2;
    else lo = m1;
  }
  return f((lo + hi) / 2) <= r2;
}

}  // namespace

Bounds CollisionShape::bounds() const {
  switch (type) {
    case T::Sphere: {
      Vector3 r{radius, radius, radius};
      return {center - r, center + r};
    }
    case T::Capsule: {
      Vector3 r{radius, radius, radius};
      Vector3 mn{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
      Vector3 mx{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
      return {mn - r, mx + r};
    }
    case T::Box: {
      // Unturned, the rotated extents below come out as the half extents themselves.
      if (rotation.x == 0 && rotation.y == 0 && rotation.z == 0 && rotation.w == 1)
        return {center - halfExtents, center + halfExtents};
      // Turned about the vertical only (horses, markers): the terms of the three rotated extents
      // below that are not products with a zero, in the same order, so the bounds are the same to
      // the bit. Within these limits no term overflows and none of the dropped ones is a NaN.
      if (rotation.x == 0 && rotation.z == 0 && std::fabs(rotation.y) <= 2 && std::fabs(rotation.w) <= 2 &&
          std::fabs(halfExtents.x) <= 1e30f && std::fabs(halfExtents.y) <= 1e30f && std::fabs(halfExtents.z) <= 1e30f) {
        const float y = rotation.y, w = rotation.w;
        const float tx = -(y * halfExtents.x) * 2.0f;  // twice the cross product's z, for the right axis
        const float tz = (y * halfExtents.z) * 2.0f;   // and its x, for the forward axis
        const Vector3 ex{std::fabs(halfExtents.x + y * tx) + std::fabs(tz * w), std::fabs(halfExtents.y),
                         std::fabs(tx * w) + std::fabs(halfExtents.z - y * tz)};
        return {center - ex, center + ex};
      }
      Vector3 ex = Abs(rotation * Vector3{halfExtents.x, 0, 0}) + Abs(rotation * Vector3{0, halfExtents.y, 0}) +
                   Abs(rotation * Vector3{0, 0, halfExtents.z});
      return {center - ex, center + ex};
    }
  }
  return {};
}

CollisionShape CollisionShape::Translated(Vector3 d) const {
  CollisionShape s = *this;
  s.center += d;
  s.a += d;
  s.b += d;
  return s;
}

float CollisionShape::thickness() const {
  if (type == T::Box) return 2 * std::min({halfExtents.x, halfExtents.y, halfExtents.z});
  return 2 * radius;
}

bool CollisionShape::Overlap(const CollisionShape& s, const CollisionShape& t) {
  if (s.type > t.type) return Overlap(t, s);  // order: Box < Sphere < Capsule
  float rr = s.radius + t.radius;
  switch (s.type) {
    case T::Box:
      switch (t.type) {
        case T::Box: return BoxBox(s, Vector3::zero(), t);
        case T::Sphere: return PointBoxDist2(s, t.center) <= t.radius * t.radius;
        case T::Capsule: return BoxCapsule(s, t);
      }
      break;
    case T::Sphere:
      if (t.type == T::Sphere) return (s.center - t.center).sqrMagnitude() <= rr * rr;
      return (ClosestOnSegment(t.a, t.b, s.center) - s.center).sqrMagnitude() <= rr * rr;
    case T::Capsule: return SegmentSegmentDist2(s.a, s.b, t.a, t.b) <= rr * rr;
  }
  return false;
}

bool CollisionShape::Overlap(const CollisionShape& s, Vector3 shift, const CollisionShape& t) {
  if (s.type == T::Box && t.type == T::Box) return BoxBox(s, shift, t);
  return Overlap(s.Translated(shift), t);
}

float CollisionShape::Raycast(const Ray& ray) const {
  auto sphereHit = [&](Vector3 c, float r) {
    Vector3 m = ray.origin - c;
    float b = Vector3::Dot(m, ray.direction), cc = m.sqrMagnitude() - r * r;
    if (cc > 0 && b > 0) return -1.f;
    float disc = b * b - cc;
    if (disc < 0) return -1.f;
    return std::max(0.f, -b - std::sqrt(disc));
  };
  if (type == T::Sphere) return sphereHit(center, radius);
  CollisionShape box = *this;
  if (type == T::Capsule) {  // the capsule's bounding box along its axis
    box.center = (a + b) * 0.5f;
    Vector3 axis = b - a;
    float len = axis.magnitude();
    box.rotation = len > 1e-6f ? Quaternion::LookRotation(
                                     axis / len, std::fabs(axis.y) < 0.99f * len ? Vector3::up() : Vector3::right())
                               : Quaternion::identity();
    box.halfExtents = {radius, radius, len / 2 + radius};
  }
  Quaternion inv = box.rotation.inverse();
  Vector3 o = inv * (ray.origin - box.center), d = inv * ray.direction;
  float tmin = 0, tmax = 1e30f;
  float h[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
  float oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dd[i]) < 1e-9f) {
      if (oo[i] < -h[i] || oo[i] > h[i]) return -1;
      continue;
    }
    float t1 = (-h[i] - oo[i]) / dd[i], t2 = (h[i] - oo[i]) / dd[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1;
  }
  return tmin;
}

}  // namespace engine
