#include "engine/graphics/primitives.hpp"

#include <array>
#include <cmath>
#include <functional>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/mesh_renderer.hpp"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 16;     // pole to pole on a sphere

// Triangles of a (nu+1) × (nv+1) vertex grid starting at `base`, indexed u-major. The caller lays the
// grid out so that cross(d/du, d/dv) points outwards, which makes the triangles clockwise from outside.
void GridTriangles(Mesh& m, uint32_t base, int nu, int nv) {
  auto at = [&](int i, int j) { return base + static_cast<uint32_t>(i * (nv + 1) + j); };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      m.triangles.insert(m.triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      m.triangles.insert(m.triangles.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
}

void Flat(Mesh& m, Vector3 origin, Vector3 u, Vector3 v, int nu, int nv) {
  Vector3 n = Vector3::Cross(u, v).normalized();
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j) {
      m.vertices.push_back(origin + u * (static_cast<float>(i) / nu) + v * (static_cast<float>(j) / nv));
      m.normals.push_back(n);
    }
  GridTriangles(m, base, nu, nv);
}

Mesh BuildBox() {
  Mesh m;
  // Each face: its normal n and two edges u, v with cross(u, v) = n.
  const std::array<std::array<Vector3, 3>, 6> faces = {{
      {Vector3::right(), Vector3::up(), Vector3::forward()},
      {Vector3::left(), Vector3::forward(), Vector3::up()},
      {Vector3::up(), Vector3::forward(), Vector3::right()},
      {Vector3::down(), Vector3::right(), Vector3::forward()},
      {Vector3::forward(), Vector3::right(), Vector3::up()},
      {Vector3::back(), Vector3::up(), Vector3::right()},
  }};
  for (const auto& f : faces) Flat(m, f[0] * 0.5f - f[1] * 0.5f - f[2] * 0.5f, f[1], f[2], 1, 1);
  return m;
}

Mesh BuildPlane() {
  Mesh m;
  Flat(m, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, 10, 10);
  return m;
}

// A sphere of radius r whose upper half is lifted by `half` and lower half lowered by it: a plain
// sphere for half = 0, a capsule otherwise (the band between the halves is its side).
Mesh BuildRounded(float r, float half) {
  Mesh m;
  // Latitudes from the top pole down; the equator twice when the halves are apart.
  std::vector<std::pair<float, float>> rings;  // (theta, y offset)
  for (int j = 0; j <= kRings; ++j) {
    float theta = kPi * j / kRings;
    if (half > 0 && j == kRings / 2) {
      rings.push_back({theta, half});
      rings.push_back({theta, -half});
    } else {
      rings.push_back({theta, j < kRings / 2 ? half : -half});
    }
  }
  int nv = static_cast<int>(rings.size()) - 1;
  for (int i = 0; i <= kSegments; ++i) {
    float phi = 2 * kPi * i / kSegments;
    for (auto [theta, offset] : rings) {
      Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      m.vertices.push_back(n * r + Vector3{0, offset, 0});
      m.normals.push_back(n);
    }
  }
  // u runs around (phi), v downwards (theta): cross(d/dphi, d/dtheta) points out.
  GridTriangles(m, 0, kSegments, nv);
  return m;
}

Mesh BuildCylinder() {
  Mesh m;
  const float r = 0.5f, h = 1.0f;
  // Side: u upwards, v around.
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= kSegments; ++j) {
      float phi = 2 * kPi * j / kSegments;
      Vector3 n{std::cos(phi), 0, std::sin(phi)};
      m.vertices.push_back(n * r + Vector3{0, i ? h : -h, 0});
      m.normals.push_back(n);
    }
  GridTriangles(m, 0, 1, kSegments);
  for (int top = 0; top <= 1; ++top) {
    float y = top ? h : -h;
    Vector3 n = top ? Vector3::up() : Vector3::down();
    auto centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({0, y, 0});
    m.normals.push_back(n);
    for (int j = 0; j <= kSegments; ++j) {
      float phi = 2 * kPi * j / kSegments;
      m.vertices.push_back({std::cos(phi) * r, y, std::sin(phi) * r});
      m.normals.push_back(n);
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(kSegments); ++j) {
      uint32_t a = centre + 1 + j, b = centre + 2 + j;
      if (top) m.triangles.insert(m.triangles.end(), {centre, b, a});
      else m.triangles.insert(m.triangles.end(), {centre, a, b});
    }
  }
  return m;
}

struct PrimitiveCache {
  std::array<std::shared_ptr<const Mesh>, 5> meshes;
};

}  // namespace

const char* PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Box: return "Box";
    case PrimitiveType::Sphere: return "Sphere";
    case PrimitiveType::Cylinder: return "Cylinder";
    case PrimitiveType::Capsule: return "Capsule";
    case PrimitiveType::Plane: return "Plane";
  }
  return "Primitive";
}

Mesh Primitives::Build(PrimitiveType type) {
  Mesh m;
  switch (type) {
    case PrimitiveType::Box: m = BuildBox(); break;
    case PrimitiveType::Sphere: m = BuildRounded(0.5f, 0); break;
    case PrimitiveType::Cylinder: m = BuildCylinder(); break;
    case PrimitiveType::Capsule: m = BuildRounded(0.5f, 0.5f); break;
    case PrimitiveType::Plane: m = BuildPlane(); break;
  }
  m.RecalculateBounds();
  return m;
}

std::shared_ptr<const Mesh> Primitives::Get(PrimitiveType type) {
  auto& slot = World::Current().Static<PrimitiveCache>().meshes[static_cast<size_t>(type)];
  if (!slot) slot = std::make_shared<const Mesh>(Build(type));
  return slot;
}

GameObject* Primitives::CreatePrimitive(PrimitiveType type, std::string name, Transform* parent, Color color) {
  GameObject* o = parent ? GameObject::Create(name.empty() ? PrimitiveName(type) : std::move(name), parent)
                         : GameObject::Create(name.empty() ? PrimitiveName(type) : std::move(name));
  o->AddComponent<MeshRenderer>(Get(type), color);
  return o;
}

}  // namespace engine
