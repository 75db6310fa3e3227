// Building the 3D draw list: placement, culling, batching and the light, without a GL context.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/light.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/primitives.hpp"
#include "render/scene_draw_list.hpp"

namespace {

using engine::GameObject;
using engine::PrimitiveType;
using engine::Quaternion;
using engine::Vector3;

// A test fills world_ with objects, calls Build and reads the outcome from list_. Build takes the
// renderers and lights as they are at that moment, so a test that changes the scene calls it again
// before looking at list_.
class SceneDrawListTest : public testing::Test {
 protected:
  engine::World world_{engine::WorldOptions::Quiet()};
  render::SceneDrawList list_;
  render::CameraView camera_;  // at (0, 1, -10) looking along +z

  void Build() { list_.Build(camera_, 16.0f / 9.0f, engine::MeshRenderer::Visible(), engine::Light::Active()); }
  // The position is local, so it equals the world position only while parent is null.
  GameObject* Box(Vector3 at, engine::Color c = engine::Color::white(), engine::Transform* parent = nullptr) {
    GameObject* o = engine::Primitives::CreatePrimitive(PrimitiveType::Box, {}, parent, c);
    o->transform().SetLocalPosition(at);
    return o;
  }
};

TEST_F(SceneDrawListTest, WorldMatrixPlacesPointsLikeTheTransform) {
  // Drawing and gameplay must agree on where a nested, turned and scaled part is.
  GameObject* root = GameObject::Create("Root");
  root->transform().SetLocalPosition({2, 0, 5});
  root->transform().SetLocalRotation(Quaternion::Euler(0, 40, 0));
  root->transform().SetLocalScale({2, 2, 2});
  GameObject* mid = GameObject::Create("Mid", &root->transform());
  mid->transform().SetLocalPosition({0, 1, 1});
  mid->transform().SetLocalRotation(Quaternion::Euler(30, 0, 10));
  GameObject* leaf = GameObject::Create("Leaf", &mid->transform());
  leaf->transform().SetLocalPosition({0.5f, 0, -1});
  leaf->transform().SetLocalScale({1, 3, 0.5f});
  // Turned parents, a doubled root and the leaf's uneven scale (1, 3, 0.5) make the order of
  // multiplication matter: a matrix that combined them in another order would send the points
  // below somewhere else than TransformPoint does.
  render::Mat4 m = render::SceneDrawList::WorldMatrix(leaf->transform());
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.3f, -0.7f, 2}}) {
    Vector3 want = leaf->transform().TransformPoint(p), got = m.TransformPoint(p);
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
  }
}

TEST_F(SceneDrawListTest, ObjectsOutsideTheViewAreCulledAndTheRestBatchedByMesh) {
  Box({0, 1, 0});                       // ahead
  Box({0, 1, -20});                     // behind the camera
  Box({300, 1, 10});                    // far off to the side
  Box({0, 1, 2000});                    // past the far plane
  GameObject* wide = Box({30, 1, 20});  // centre outside, but reaching in
  // The box reaches half of 60 to each side of x = 30, so it spans 0 to 60 and its left end lies
  // straight ahead of the camera. Culling by the centre alone would lose it.
  wide->transform().SetLocalScale({60, 1, 1});
  Box({-1, 1, 0}, {1, 1, 1, 0.5f});  // see-through: its own batch
  engine::Primitives::CreatePrimitive(PrimitiveType::Sphere)->transform().SetLocalPosition({1, 1, 0});
  Build();
  // Of the seven objects, the ones behind, far aside and past the far plane go. The four left make
  // three batches: two opaque boxes together, the see-through box alone although it shares their
  // mesh, and the sphere.
  EXPECT_EQ(list_.culledCount(), 3u);
  EXPECT_EQ(list_.instanceCount(), 4u);
  ASSERT_EQ(list_.batchCount(), 3u);
  size_t boxes = 0, transparent = 0;
  for (size_t i = 0; i < list_.batchCount(); ++i) {
    const auto& b = list_.batch(i);
    if (b.mesh == engine::Primitives::Get(PrimitiveType::Box) && !b.transparent) boxes = b.instances.size();
    if (b.transparent) transparent = b.instances.size();
  }
  EXPECT_EQ(boxes, 2u);
  EXPECT_EQ(transparent, 1u);

  // Rebuilding after objects go leaves no stale batches or instances behind.
  for (auto* r : std::vector<engine::MeshRenderer*>(engine::MeshRenderer::Visible())) r->SetEnabled(false);
  // The previous build left four instances in three batches, and this one must start from nothing
  // instead of adding to them.
  Build();
  EXPECT_EQ(list_.instanceCount(), 0u);
  EXPECT_EQ(list_.batchCount(), 0u);
}

TEST_F(SceneDrawListTest, TheFirstActiveDirectionalLightShinesAlongItsForward) {
  Build();
  Vector3 fallback = list_.toLight();
  EXPECT_GT(fallback.y, 0.5f) << "without a light, light comes from above";

  GameObject* off = GameObject::Create("Off");
  // This light is made first and is red, so if the inactive one were picked, green would come out
  // as 0 instead of the 0.5 expected below.
  off->AddComponent<engine::Light>()->color = engine::Color::red();
  off->SetActive(false);
  GameObject* sun = GameObject::Create("Sun");
  auto* light = sun->AddComponent<engine::Light>();
  light->intensity = 0.5f;
  sun->transform().SetRotation(Quaternion::Euler(90, 0, 0));  // shining straight down
  Build();
  // The light's forward points down and toLight is the way back to it, so y is +1, not -1.
  EXPECT_NEAR(list_.toLight().y, 1.0f, 1e-4f);
  EXPECT_NEAR(list_.lightColor().r, 0.5f, 1e-4f) << "colour times intensity, from the active light only";
  EXPECT_NEAR(list_.lightColor().g, 0.5f, 1e-4f);
}

}  // namespace
