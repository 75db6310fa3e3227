#pragma once

#include <memory>
#include <string>

#include "engine/graphics/mesh.hpp"
#include "engine/math/color.hpp"

namespace engine {

class GameObject;
class Transform;

// The built-in shapes. Sizes: box 1 × 1 × 1; sphere 1 across; cylinder and capsule 2 high and 1
// across, standing on the y axis; plane 10 × 10 in x and z, facing up. All are centred on the origin.
enum class PrimitiveType { Box, Sphere, Cylinder, Capsule, Plane };

const char* PrimitiveName(PrimitiveType type);

class Primitives {
 public:
  // The shared mesh of a shape, built once per world.
  static std::shared_ptr<const Mesh> Get(PrimitiveType type);
  // A new mesh of the shape (for building combined meshes or editing).
  static Mesh Build(PrimitiveType type);
  // A new object carrying a MeshRenderer with the shape and the material colour.
  static GameObject* CreatePrimitive(PrimitiveType type, std::string name = {}, Transform* parent = nullptr,
                                     Color color = Color::white());
};

}  // namespace engine
