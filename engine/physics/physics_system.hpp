#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/system.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/bounds.hpp"
#include "engine/physics/cell_grid.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision_shape.hpp"
#include "engine/physics/contact_table.hpp"
#include "engine/physics/ray.hpp"
#include "engine/physics/raycast_hit.hpp"

namespace engine {

class GameObject;
class Rigidbody;

// Physics-lite for one world, stepped once per fixed step after FixedUpdate: rigid bodies move under
// gravity and forces, then trigger contacts are found and OnTriggerEnter runs for each new one.
//
// Broadphase: colliders without a rigid body (static) sit in a uniform hash grid, touched only when
// they are added, removed or found moved; colliders with a rigid body (moving) are looked up in it
// every step, so the cost of a step follows the number of moving colliders and what lies near them,
// not the number of static ones. A moving collider that travels more than about half its own
// thickness in one step is tested at points along the way, so it does not jump over thin triggers,
// and the entries it makes in one step are reported in the order it met them. A rigid body at rest
// (not kinematic, no gravity, no velocity or force: a hurdle waiting to be knocked) is filed with the
// static colliders until it wakes; moving colliders meet each other by sweep and prune.
class PhysicsSystem : public System {
 public:
  Vector3 gravity{0, -9.81f, 0};

  PhysicsSystem();
  ~PhysicsSystem() override;

  void FixedStep(float dt) override;
  void OnComponentDestroyed(Component& c) override;

  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
               bool hitTriggers = true);
  void SyncTransforms();
  // Grid cell edge in world units (default 8); re-files the static colliders.
  void SetCellSize(float size);

  size_t staticCount() const;
  size_t movingCount() const { return moving_.size(); }
  size_t contactCount() const { return contacts_.size(); }

  // Bookkeeping (Collider and Rigidbody call these).
  void Add(Collider& c);
  void Remove(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void WakeBody(Rigidbody& b);

 private:
  struct Slot {
    Collider* collider = nullptr;
    uint32_t generation = 0;
    bool live = false;
    bool moving = false;
    bool inGrid = false;
    bool large = false;
    bool hasLast = false;
    Bounds bounds;  // static: as filed in the grid
    int cell0[3]{}, cell1[3]{};
    Vector3 lastCenter;  // moving: where it was at the end of the last step
    uint32_t stamp = 0;  // last query that saw it (no double tests across cells)
    // Static: the step in which `active` and `unmoved` (made from what it was filed from) were
    // found.
    uint32_t checkedStep = 0;
    bool active = false;
    bool unmoved = false;
  };
  struct Mover {
    int slot = -1;
    CollisionShape end;  // where it is at the end of the step
    Bounds endBox;       // the bounds of `end`
    Vector3 delta;       // how far it came in this step
    int samples = 0;
    Bounds box;                 // swept over the step
    Vector3 center;             // of `end`
    float reach = 0;            // how far `end` reaches from its centre at most
    Rigidbody* body = nullptr;  // its attached body, looked up once it is needed
    bool bodyKnown = false;
  };
  // A moving collider's static neighbours: every grid item of the cells its swept box covered when
  // they were gathered, once each, in the order the cell walk meets them. While its box stays in
  // the same cells and the grid is unchanged, the walk would find the same, so the list stands in
  // for it.
  struct Nearby {
    int cell0[3]{}, cell1[3]{};
    uint64_t gridVersion = 0;
    bool valid = false;
    std::vector<CellGrid::Item> items;
  };
  // A static box's thinnest side: the points within `half` of `offset` along `normal`.
  struct Slab {
    Vector3 normal;
    float offset = 0, half = 0;
    bool valid = false;
  };
  struct Entry {
    Ref<Collider> a, b;
    float when;      // 0..1 within the step
    uint32_t order;  // found as the order-th in the step: keeps the sort stable without a buffer
  };

  void Integrate(float dt);
  void FilePending();
  void Revalidate();
  void File(int slot);
  void Unfile(int slot);
  void Reclassify(GameObject& root);
  void Detect();
  void TestPair(Mover& mover, int otherSlot);
  // The rest of TestPair for a pair that may touch: the shapes' tests.
  void TestShapes(Mover& mover, int otherSlot, bool unmoved);
  static Slab SlabOf(const CollisionShape& shape);
  bool SameBody(Mover& mover, const Collider& other);
  void Gather(Nearby& nearby, const int c0[3], const int c1[3]);
  void Dispatch();
  static uint64_t PairKey(int a, int b);
  static uint64_t CellKey(int x, int y, int z);

  float cellSize_ = 8;
  std::vector<Slot> slots_;
  // By slot, for static colliders: what their `bounds` were measured from, and the shape measured.
  std::vector<Collider::ShapeInputs> filedFrom_;
  std::vector<CollisionShape> filedShape_;
  std::vector<Slab> filedSlab_;  // by slot, for static boxes
  std::vector<Nearby> nearby_;   // by slot, for moving colliders
  std::vector<std::vector<CellGrid::Item>> spareNearby_;
  std::vector<int> freeSlots_;
  std::vector<std::pair<int, uint32_t>> pending_;
  std::vector<std::pair<int, uint32_t>> filing_;  // FilePending's working copy
  std::vector<int> moving_;
  std::vector<int> large_;
  CellGrid grid_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Rigidbody*> awake_;
  ContactTable contacts_;
  std::vector<Entry> entries_;
  std::vector<int> candidates_;
  std::vector<Collider*> found_;  // a woken body's colliders (Reclassify)
  std::vector<Mover> movers_;
  CollisionShape measured_;  // TestPair's measure of a collider that is not as it was filed
  Bounds measuredBox_;
  std::vector<std::pair<float, int>> order_;  // movers by the left edge of their swept box
  size_t revalidateCursor_ = 0;
  uint32_t step_ = 0;
  uint32_t queryStamp_ = 0;
  uint64_t gridVersion_ = 1;  // changes whenever a collider is filed in the grid or taken out
};

}  // namespace engine
