#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"

#include "render/mesh_pass.hpp"
#include "render/png_file.hpp"
#include "render/scene_draw_list.hpp"
#include "render/sprite_atlas.hpp"
#include "render/text_renderer.hpp"
#include "render/texture_cache.hpp"
#include "render/ui_pass.hpp"

namespace engine {
class ParticleSystem;
class World;
}  // namespace engine

namespace render {

// The part of the drawable that shows the game: the largest 16:9 rectangle, centred (black bars
// fill the rest).
struct ViewRect {
  int x = 0, y = 0, width = 0, height = 0;  // drawable pixels, y down
  static ViewRect Fit(int drawableWidth, int drawableHeight);
};

// Draws one frame of a world with the GL context that is current: the 3D scene from the camera
// that draws (Camera::current) and every UI canvas on top.
class FrameRenderer {
 public:
  FrameRenderer();
  ~FrameRenderer();

  bool Init(std::string* error);
  // Builds the draw lists of this frame (no drawing): what the frame benchmark measures.
  void Build(engine::World& world, int drawableWidth, int drawableHeight);
  // Builds and draws.
  void Render(engine::World& world, int drawableWidth, int drawableHeight);
  // The view area of what was drawn last (before the buffers are swapped), rows from the top.
  Picture ReadView() const;

  const ViewRect& view() const { return view_; }
  const SceneDrawList& scene() const { return scene_; }
  const UiPass& ui() const { return ui_; }
  TextRenderer& text() { return text_; }
  bool hasCamera() const { return hasCamera_; }
  // Why text cannot be drawn (no font), or empty.
  const std::string& textProblem() const { return textProblem_; }

 private:
  SceneDrawList scene_;
  MeshPass meshes_;
  UiPass ui_;
  TextRenderer text_;
  SpriteAtlas sprites_;
  TextureCache textures_;
  ViewRect view_;
  void FindParticleSystems(engine::World& world);

  bool hasCamera_ = false;
  std::string textProblem_;
  // Particle systems of the world, looked for again when the set of objects changes.
  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems_;
  std::vector<engine::ParticleSystem*> liveParticles_;
  size_t objectsSeen_ = static_cast<size_t>(-1);
  uint64_t framesSinceSearch_ = 0;
  int drawableWidth_ = 0, drawableHeight_ = 0;
};

}  // namespace render
