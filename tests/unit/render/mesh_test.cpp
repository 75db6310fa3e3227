// Shapes, combined meshes and the renderer registry: what the drawing relies on without a window.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/object_api.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/mesh_builder.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/primitives.hpp"

namespace {

using engine::Mesh;
using engine::PrimitiveType;
using engine::Vector3;

Vector3 FaceNormal(const Mesh& m, size_t t) {
  Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
  return Vector3::Cross(b - a, c - a);
}

Vector3 Centroid(const Mesh& m, size_t t) {
  return (m.vertices[m.triangles[t]] + m.vertices[m.triangles[t + 1]] + m.vertices[m.triangles[t + 2]]) / 3.0f;
}

// The renderer culls back faces, so a triangle wound the wrong way is a hole in the shape. Every
// closed shape here is convex: each face must point away from the centre, and its vertex normals
// the same way.
void ExpectOutwardFaces(const Mesh& m, Vector3 centre, const char* what) {
  ASSERT_TRUE(m.IsValid()) << what;
  int wrong = 0, normalsWrong = 0;
  for (size_t t = 0; t < m.triangles.size(); t += 3) {
    Vector3 n = FaceNormal(m, t);
    if (n.sqrMagnitude() < 1e-12f) continue;  // the degenerate ones at a sphere's poles
    if (Vector3::Dot(n, Centroid(m, t) - centre) <= 0) ++wrong;
    for (int k = 0; k < 3; ++k)
      if (Vector3::Dot(n, m.normals[m.triangles[t + k]]) <= 0) ++normalsWrong;
  }
  EXPECT_EQ(wrong, 0) << what << ": triangles facing inwards";
  EXPECT_EQ(normalsWrong, 0) << what << ": vertex normals against their face";
}

TEST(Primitives, ShapesHaveTheirSizeAndFaceOutwards) {
  const struct {
    PrimitiveType type;
    Vector3 extents;
  } cases[] = {
      {PrimitiveType::Box, {0.5f, 0.5f, 0.5f}},      {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Cylinder, {0.5f, 1.0f, 0.5f}}, {PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}},
      {PrimitiveType::Plane, {5.0f, 0.0f, 5.0f}},
  };
  for (const auto& c : cases) {
    Mesh m = engine::Primitives::Build(c.type);
    const char* name = engine::PrimitiveName(c.type);
    Vector3 e = m.boundsExtents();
    EXPECT_NEAR(e.x, c.extents.x, 1e-3f) << name;
    EXPECT_NEAR(e.y, c.extents.y, 1e-3f) << name;
    EXPECT_NEAR(e.z, c.extents.z, 1e-3f) << name;
    EXPECT_NEAR(m.boundsCenter().magnitude(), 0, 1e-4f) << name;
    if (c.type == PrimitiveType::Plane) {
      // Seen from above: every face points up.
      for (size_t t = 0; t < m.triangles.size(); t += 3) ASSERT_GT(FaceNormal(m, t).y, 0) << name;
    } else {
      ExpectOutwardFaces(m, {}, name);
    }
  }
}

TEST(MeshBuilder, PlacedPartsKeepOutwardFacesAndPerpendicularNormals) {
  Mesh box = engine::Primitives::Build(PrimitiveType::Box);
  engine::MeshBuilder b;
  // A stretched, turned box and a mirrored one: mirroring flips the winding unless the builder
  // turns it back; a stretch bends normals unless they go through the inverse transpose.
  Vector3 stretchedAt{3, 0, 0}, mirroredAt{-3, 0, 0};
  b.Add(box, stretchedAt, engine::Quaternion::Euler(0, 30, 20), {4, 1, 0.5f});
  b.Add(box, mirroredAt, engine::Quaternion::identity(), {-1, 2, 1});
  auto m = b.Build();
  ASSERT_EQ(m->vertexCount(), 2 * box.vertexCount());
  size_t half = m->triangles.size() / 2;
  for (size_t t = 0; t < m->triangles.size(); t += 3) {
    Vector3 n = FaceNormal(*m, t);
    Vector3 centre = t < half ? stretchedAt : mirroredAt;
    EXPECT_GT(Vector3::Dot(n, Centroid(*m, t) - centre), 0) << "triangle " << t / 3;
    // Each vertex normal is parallel to its (flat) face's normal.
    Vector3 vn = m->normals[m->triangles[t]];
    EXPECT_NEAR(Vector3::Dot(vn, n.normalized()), 1.0f, 1e-3f) << "triangle " << t / 3;
  }
}

TEST(MeshRenderer, OnlyRenderersActiveInTheHierarchyAreVisible) {
  engine::World world(engine::WorldOptions::Quiet());
  auto visible = [] { return engine::MeshRenderer::Visible().size(); };
  engine::GameObject* group = engine::GameObject::Create("Group");
  engine::GameObject* a = engine::Primitives::CreatePrimitive(PrimitiveType::Box, "A", &group->transform());
  engine::GameObject* b = engine::Primitives::CreatePrimitive(PrimitiveType::Sphere, "B", &group->transform());
  EXPECT_EQ(visible(), 2u);
  group->SetActive(false);
  EXPECT_EQ(visible(), 0u) << "an inactive parent hides its children";
  group->SetActive(true);
  EXPECT_EQ(visible(), 2u);
  b->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
  EXPECT_EQ(visible(), 1u);
  // A copy draws too, and a destroyed object stops drawing (no dangling entry left behind).
  engine::GameObject* copy = engine::Instantiate(*a);
  EXPECT_EQ(visible(), 2u);
  EXPECT_EQ(copy->GetComponent<engine::MeshRenderer>()->mesh, a->GetComponent<engine::MeshRenderer>()->mesh);
  engine::Destroy(a);
  world.RunFrames(1);
  ASSERT_EQ(visible(), 1u);
  EXPECT_EQ(engine::MeshRenderer::Visible()[0], copy->GetComponent<engine::MeshRenderer>());
}

}  // namespace
