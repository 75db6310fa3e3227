#include "engine/graphics/mesh_renderer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace {
constexpr size_t kNone = static_cast<size_t>(-1);

struct VisibleRenderers {
  std::vector<MeshRenderer*> list;
};
}  // namespace

void MeshRenderer::OnEnable() {
  auto& v = gameObject().world().Static<VisibleRenderers>().list;
  if (slot_ != kNone) return;
  slot_ = v.size();
  v.push_back(this);
}

void MeshRenderer::OnDisable() {
  if (slot_ == kNone) return;
  auto& v = gameObject().world().Static<VisibleRenderers>().list;
  // Swap with the last one: O(1), and the order of the others only matters for ties in depth.
  MeshRenderer* last = v.back();
  v[slot_] = last;
  last->slot_ = slot_;
  v.pop_back();
  slot_ = kNone;
}

const std::vector<MeshRenderer*>& MeshRenderer::Visible() { return World::Current().Static<VisibleRenderers>().list; }

}  // namespace engine
