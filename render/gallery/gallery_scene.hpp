#pragma once

#include <string>

#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace render {

// The development gallery: every UI element and every primitive shape on one screen, built from
// engine types only (so it shows the engine's UI as the game uses it).
class GalleryScene {
 public:
  static constexpr const char* kName = "Gallery";

  // Builds the scene into the world current on this thread.
  static void Build();

  // A few places whose colour is known, for checking a screenshot (canvas units, 1280 × 720).
  struct Mark {
    const char* what;
    engine::Vector2 at;
    engine::Color color;
  };
  static const Mark* Marks(int* count);
  // Where the red box stands in the world (its centre).
  static engine::Vector3 RedBoxPosition() { return {3.2f, 0.6f, 0}; }
  // A black box under an inactive parent, in front of the sky: it must not be drawn.
  static engine::Vector3 HiddenBoxPosition() { return {5.5f, 3.4f, 0}; }
};

// A horse and rider made of primitives (body, neck, head, legs, tail, rider), facing +z, standing
// on the ground at the object's place. Returns its root object.
engine::GameObject* BuildPrimitiveHorse(const std::string& name, engine::Transform* parent, engine::Color coat,
                                        engine::Color silks);

}  // namespace render
