/*
 * Turns a world into one frame in two stages. Build gathers the camera, visible meshes, lights,
 * live particles and UI into draw lists; Render runs Build, clears, then draws the meshes and
 * after them the UI, so that the UI lands on top. Both stages share the fitted view rectangle and
 * the drawable size, which ReadView uses again to find the same pixels. Init comes first and must
 * have succeeded before anything is drawn.
 */
#include "render/frame_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "base/heap_count.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/graphics/camera.hpp"
#include "engine/graphics/light.hpp"
#include "engine/graphics/mesh_renderer.hpp"
#include "engine/graphics/particle_system.hpp"
#include "engine/input/input_system.hpp"
#include "render/gl.hpp"

namespace render {

namespace {
constexpr float kViewWidth = 1280, kViewHeight = 720;
const engine::Color kNoCameraBackground{0.08f, 0.09f, 0.11f, 1};
}  // namespace

ViewRect ViewRect::Fit(int w, int h) {
  // The smaller scale wins, so the view fits both ways: 1600 x 1200 gives min(1.25, 1.67) = 1.25,
  // hence 1600 x 900 at (0, 150). The lower limit of 1 matters because Build divides by the
  // height.
  float k = std::min(w / kViewWidth, h / kViewHeight);
  ViewRect v;
  v.width = std::max(1, static_cast<int>(std::lround(kViewWidth * k)));
  v.height = std::max(1, static_cast<int>(std::lround(kViewHeight * k)));
  v.x = (w - v.width) / 2;
  v.y = (h - v.height) / 2;
  return v;
}

FrameRenderer::FrameRenderer() = default;
FrameRenderer::~FrameRenderer() = default;

bool FrameRenderer::Init(std::string* error) {
  // The UI pass is not started when the mesh pass fails.
  if (!meshes_.Init(error) || !ui_.Init(error)) return false;
  // Without the font the game is still playable, only without words.
  text_.Init(&textProblem_);
  return true;
}

void FrameRenderer::Build(engine::World& world, int drawableWidth, int drawableHeight) {
  engine::World::Scope scope(world);
  drawableWidth_ = drawableWidth;
  drawableHeight_ = drawableHeight;
  view_ = ViewRect::Fit(drawableWidth, drawableHeight);
  // The UI maps pointer and canvas through the screen size: keep it the drawable's.
  auto& input = world.GetSystem<engine::InputSystem>();
  if (input.screenWidth() != drawableWidth || input.screenHeight() != drawableHeight)
    input.SetScreenSize(drawableWidth, drawableHeight);

  engine::Camera* cam = engine::Camera::current();
  hasCamera_ = cam != nullptr;
  CameraView cv;
  if (cam) {
    cv.position = cam->transform().position();
    cv.rotation = cam->transform().rotation();
    // A perspective projection breaks down at 0 or 180 degrees, at a near plane of 0 and where
    // near equals far. These limits keep far at least twice near.
    cv.fieldOfView = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
    cv.nearClip = std::max(cam->nearClipPlane, 0.001f);
    cv.farClip = std::max(cam->farClipPlane, cv.nearClip * 2);
    cv.background = cam->backgroundColor;
    scene_.Build(cv, static_cast<float>(view_.width) / view_.height, engine::MeshRenderer::Visible(),
                 engine::Light::Active());
    meshes_.Preload(engine::MeshRenderer::Visible());
    FindParticleSystems(world);
    scene_.AddParticles(liveParticles_);
  } else {
    // Without a camera the scene gets no meshes and Render skips the mesh draw, but the UI is
    // still built and drawn.
    cv.background = kNoCameraBackground;
    static const std::vector<engine::MeshRenderer*> none;
    scene_.Build(cv, 16.0f / 9.0f, none, engine::Light::Active());
  }
  ui_.Build(world, text_, sprites_, textures_);
}

void FrameRenderer::FindParticleSystems(engine::World& world) {
  // A full search walks every object: do it when objects come or go, and now and then besides
  // (a system added to an existing object).
  size_t objects = world.objects().size();
  // objectsSeen_ starts at the largest size_t, so the first call searches. One object replaced by
  // another leaves the count equal; the search on every 60th such call picks that up.
  if (objects != objectsSeen_ || ++framesSinceSearch_ >= 60) {
    objectsSeen_ = objects;
    framesSinceSearch_ = 0;
    particleSystems_.clear();
    for (const auto& o : world.objects())
      if (!o->destroyPending())
        for (const auto& c : o->components())  // no list made per object
          if (auto* ps = dynamic_cast<engine::ParticleSystem*>(c.get())) particleSystems_.emplace_back(ps);
  }
  // The Refs are kept across frames, so each is checked again here; the raw pointers serve this
  // frame only.
  liveParticles_.clear();
  for (const auto& r : particleSystems_)
    if (auto* ps = r.get(); ps && ps->isActiveAndEnabled()) liveParticles_.push_back(ps);
}

void FrameRenderer::Render(engine::World& world, int drawableWidth, int drawableHeight) {
  Build(world, drawableWidth, drawableHeight);
  // The passes set their own calls into the driver aside (base::HeapCount); these are the rest.
  {
    base::HeapCount::Aside driver;
    // glClear obeys the scissor box, not the viewport. The test is off to blacken the bars, then
    // on to confine the background to the view.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // GL counts rows from the bottom.
    int glY = drawableHeight - view_.y - view_.height;
    glEnable(GL_SCISSOR_TEST);
    // The flip matters when the leftover is odd: height 721 with a view of 720 has y = 0 but glY =
    // 1.
    glScissor(view_.x, glY, view_.width, view_.height);
    const engine::Color& bg = scene_.camera().background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(view_.x, glY, view_.width, view_.height);
  }
  if (hasCamera_) meshes_.Draw(scene_);
  {
    base::HeapCount::Aside driver;
    // The UI is laid out in drawable pixels.
    glViewport(0, 0, drawableWidth, drawableHeight);
  }
  ui_.Draw(drawableWidth, drawableHeight);
  {
    base::HeapCount::Aside driver;
    glDisable(GL_SCISSOR_TEST);
  }
  textures_.EndFrame();
  text_.EndFrame();
}

Picture FrameRenderer::ReadView() const {
  Picture p;
  p.width = view_.width;
  p.height = view_.height;
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  std::vector<uint8_t> rows(p.rgba.size());
  // Four-byte pixels make every row a multiple of 4, so no padding is added and stride is exact.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  int glY = drawableHeight_ - view_.y - view_.height;
  glReadPixels(view_.x, glY, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  size_t stride = static_cast<size_t>(p.width) * 4;
  // GL returns the bottom row first: of 720 rows, picture row 0 is read row 719.
  for (int y = 0; y < p.height; ++y)
    std::copy_n(&rows[static_cast<size_t>(p.height - 1 - y) * stride], stride,
                &p.rgba[static_cast<size_t>(y) * stride]);
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;  // the screen is opaque
  return p;
}

}  // namespace render
