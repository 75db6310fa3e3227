#include "engine/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision_shape.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {
constexpr int kLargeCells = 512;        // a static collider over more cells than this is tested always
constexpr int kRevalidatePerStep = 16;  // static colliders re-checked for movement per step
constexpr int kMaxSamples = 32;
constexpr float kMoveEpsilon = 1e-4f;
// Room for this many moving colliders at once (a field of horses and every hurdle of a race knocked)
// is taken when the physics is made: a collider that starts moving in a race costs no allocation.
constexpr int kMovingRoom = 64;
constexpr int kSpareNearby = 32;

bool Moved(const Bounds& a, const Bounds& b) {
  return (a.min - b.min).sqrMagnitude() > kMoveEpsilon * kMoveEpsilon ||
         (a.max - b.max).sqrMagnitude() > kMoveEpsilon * kMoveEpsilon;
}

// floor(v / size + 0.5) without the library's rounding call, which costs more than the rest of a
// lookup. Cells are centred on the axes rather than bounded by them, so that what stands on the
// ground (y = 0) lies in one layer of cells, not two.
int CellOf(float v, float size) {
  float q = v / size + 0.5f;
  int i = static_cast<int>(q);
  return i - (q < static_cast<float>(i));
}
}  // namespace

PhysicsSystem::PhysicsSystem() {
  slots_.reserve(256);
  moving_.reserve(kMovingRoom);
  movers_.reserve(kMovingRoom);
  order_.reserve(kMovingRoom);
  entries_.reserve(16);
  candidates_.reserve(64);
  pending_.reserve(64);
  filing_.reserve(64);
  // Neighbour lists for the first moving colliders (a field of horses, knocked hurdles).
  spareNearby_.reserve(kSpareNearby);
  for (int i = 0; i < kSpareNearby; ++i) spareNearby_.emplace_back().reserve(128);
}

PhysicsSystem::~PhysicsSystem() {
  for (auto& s : slots_)
    if (s.live) s.collider->slot_ = -1;
  for (Rigidbody* b : bodies_) b->registered_ = b->awake_ = false;
}

uint64_t PhysicsSystem::PairKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

uint64_t PhysicsSystem::CellKey(int x, int y, int z) {
  // 21 bits per axis: ±1 million cells of 8 units is far beyond any track.
  auto u = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v) & 0x1FFFFF); };
  return (u(x) << 42) | (u(y) << 21) | u(z);
}

size_t PhysicsSystem::staticCount() const {
  size_t n = 0;
  for (auto& s : slots_) n += s.live && !s.moving;
  return n;
}

// ----- registration -----

void PhysicsSystem::Add(Collider& c) {
  if (c.slot_ >= 0) return;
  int id;
  if (!freeSlots_.empty()) {
    id = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    id = static_cast<int>(slots_.size());
    slots_.emplace_back();
    // Room for every slot to be freed, taken while the scene is built, not when hurdles go.
    if (freeSlots_.capacity() < slots_.capacity()) freeSlots_.reserve(slots_.capacity());
    filedFrom_.emplace_back();
    filedShape_.emplace_back();
    filedSlab_.emplace_back();
    nearby_.emplace_back();
  }
  Slot& s = slots_[id];
  uint32_t gen = s.generation + 1;
  s = Slot{};
  filedFrom_[id] = {};
  s.generation = gen;
  s.collider = &c;
  s.live = true;
  c.slot_ = id;
  // Filed at the next step: a scene builder usually places the object after adding the collider.
  pending_.emplace_back(id, gen);
}

void PhysicsSystem::Remove(Collider& c) {
  int id = c.slot_;
  if (id < 0 || id >= static_cast<int>(slots_.size()) || slots_[id].collider != &c) return;
  Unfile(id);
  contacts_.ForgetSlot(id);
  Slot& s = slots_[id];
  s.live = false;
  s.collider = nullptr;
  c.slot_ = -1;
  freeSlots_.push_back(id);
}

void PhysicsSystem::AddBody(Rigidbody& b) {
  if (!b.registered_) {
    b.registered_ = true;
    bodies_.push_back(&b);
  }
  if (b.IsAwake() && !b.awake_) {
    b.awake_ = true;
    awake_.push_back(&b);
  }
  Reclassify(b.gameObject());
}

void PhysicsSystem::WakeBody(Rigidbody& b) {
  if (!b.registered_ || b.awake_) return;
  b.awake_ = true;
  awake_.push_back(&b);
  Reclassify(b.gameObject());
}

void PhysicsSystem::RemoveBody(Rigidbody& b) {
  if (b.registered_) {
    b.registered_ = false;
    std::erase(bodies_, &b);
  }
  if (b.awake_) {
    b.awake_ = false;
    std::erase(awake_, &b);
  }
  if (!b.destroyed()) Reclassify(b.gameObject());
}

// The colliders are listed into storage kept for it: a hurdle woken in a race costs no allocation.
void PhysicsSystem::Reclassify(GameObject& root) {
  root.GetComponentsInChildren(true, found_);
  for (Collider* c : found_)
    if (c->slot_ >= 0) pending_.emplace_back(c->slot_, slots_[c->slot_].generation);
}

void PhysicsSystem::OnComponentDestroyed(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    Remove(*col);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    if (rb->registered_) {
      rb->registered_ = false;
      std::erase(bodies_, rb);
    }
    if (rb->awake_) {
      rb->awake_ = false;
      std::erase(awake_, rb);
    }
    // Its colliders become static (or belong to a parent's body); the object may be going too.
    if (!rb->gameObject().destroyPending())
      for (Collider* col : rb->gameObject().GetComponentsInChildren<Collider>(true))
        if (col->slot_ >= 0) pending_.emplace_back(col->slot_, slots_[col->slot_].generation);
  }
}

// ----- the grid -----

void PhysicsSystem::File(int id) {
  Slot& s = slots_[id];
  Rigidbody* body = s.collider->attachedRigidbody();
  s.moving = body && body->awake_;
  if (s.moving) {
    moving_.push_back(id);
    s.hasLast = false;
    Nearby& nearby = nearby_[id];
    nearby.valid = false;
    // Storage kept from colliders that stopped moving: a hurdle knocked in a race costs none.
    if (nearby.items.capacity() == 0 && !spareNearby_.empty()) {
      nearby.items.swap(spareNearby_.back());
      spareNearby_.pop_back();
    }
    return;
  }
  filedShape_[id] = s.collider->WorldShape();
  s.bounds = filedShape_[id].bounds();
  filedFrom_[id] = s.collider->Inputs();
  filedSlab_[id] = SlabOf(filedShape_[id]);
  int c0[3] = {CellOf(s.bounds.min.x, cellSize_), CellOf(s.bounds.min.y, cellSize_), CellOf(s.bounds.min.z, cellSize_)};
  int c1[3] = {CellOf(s.bounds.max.x, cellSize_), CellOf(s.bounds.max.y, cellSize_), CellOf(s.bounds.max.z, cellSize_)};
  double cells = double(c1[0] - c0[0] + 1) * (c1[1] - c0[1] + 1) * (c1[2] - c0[2] + 1);
  s.inGrid = true;
  if (!(cells <= kLargeCells)) {  // also catches NaN and infinite bounds
    s.large = true;
    large_.push_back(id);
    return;
  }
  std::copy(c0, c0 + 3, s.cell0);
  std::copy(c1, c1 + 3, s.cell1);
  ++gridVersion_;
  for (int x = c0[0]; x <= c1[0]; ++x)
    for (int y = c0[1]; y <= c1[1]; ++y)
      for (int z = c0[2]; z <= c1[2]; ++z) grid_.Add(CellKey(x, y, z), id, s.bounds);
}

void PhysicsSystem::Unfile(int id) {
  Slot& s = slots_[id];
  if (s.moving) {
    std::erase(moving_, id);
    s.moving = false;
    Nearby& nearby = nearby_[id];
    nearby.valid = false;
    nearby.items.clear();
    if (spareNearby_.size() < spareNearby_.capacity()) {
      spareNearby_.emplace_back();
      spareNearby_.back().swap(nearby.items);
    }
    return;
  }
  if (!s.inGrid) return;
  s.inGrid = false;
  if (s.large) {
    std::erase(large_, id);
    s.large = false;
    return;
  }
  ++gridVersion_;
  for (int x = s.cell0[0]; x <= s.cell1[0]; ++x)
    for (int y = s.cell0[1]; y <= s.cell1[1]; ++y)
      for (int z = s.cell0[2]; z <= s.cell1[2]; ++z) grid_.Remove(CellKey(x, y, z), id);
}

void PhysicsSystem::FilePending() {
  if (pending_.empty()) return;
  // The list is worked from storage kept for it, and pending_ gets that storage back: a hurdle
  // knocked in a race costs no allocation here.
  auto pending = std::move(filing_);
  pending.clear();
  pending.swap(pending_);
  for (auto [id, gen] : pending) {
    if (id >= static_cast<int>(slots_.size())) continue;
    Slot& s = slots_[id];
    if (!s.live || s.generation != gen) continue;
    Unfile(id);
    File(id);
  }
  pending.clear();
  filing_ = std::move(pending);
}

void PhysicsSystem::Revalidate() {
  const size_t n = slots_.size();
  if (n == 0) return;
  const int count = std::min(kRevalidatePerStep, static_cast<int>(n));
  // The cursor is kept in a local: the calls below could otherwise change it, for all the compiler
  // knows, and it would be stored and read again on every turn. Filing moves no slot.
  size_t at = revalidateCursor_;
  for (int i = 0; i < count; ++i) {
    if (++at >= n) at = 0;  // no division: this runs every step
    Slot& s = slots_[at];
    if (!s.live || s.moving || !s.inGrid) continue;
    if (s.collider->SameInputs(filedFrom_[at])) continue;  // cheaper than measuring the shape again
    if (Moved(s.collider->bounds(), s.bounds)) {
      Unfile(static_cast<int>(at));
      File(static_cast<int>(at));
    }
  }
  revalidateCursor_ = at;
}

void PhysicsSystem::SyncTransforms() {
  for (int id = 0; id < static_cast<int>(slots_.size()); ++id) {
    Slot& s = slots_[id];
    if (!s.live || s.moving) continue;
    if (!s.inGrid || Moved(s.collider->bounds(), s.bounds)) {
      Unfile(id);
      File(id);
    }
  }
}

void PhysicsSystem::SetCellSize(float size) {
  if (!(size > 0.01f)) return;
  cellSize_ = size;
  for (int id = 0; id < static_cast<int>(slots_.size()); ++id)
    if (slots_[id].live && !slots_[id].moving) {
      Unfile(id);
      File(id);
    }
}

// ----- the step -----

void PhysicsSystem::Integrate(float dt) {
  // Only awake bodies: a field of resting hurdles costs nothing per step.
  for (size_t i = 0; i < awake_.size();) {
    Rigidbody& b = *awake_[i];
    if (!b.IsAwake()) {  // came to rest: filed with the static colliders until it wakes
      b.awake_ = false;
      awake_[i] = awake_.back();
      awake_.pop_back();
      Reclassify(b.gameObject());
      continue;
    }
    ++i;
    if (b.isKinematic_ || !b.isActiveAndEnabled()) {
      b.pending_ = {};
      continue;
    }
    Vector3 acc = b.pending_ + (b.useGravity_ ? gravity : Vector3::zero());
    b.pending_ = {};
    b.velocity_ += acc * dt;
    if (b.drag > 0) b.velocity_ *= 1.f / (1.f + b.drag * dt);
    Transform& t = b.transform();
    t.SetPosition(t.position() + b.velocity_ * dt);
    float w = b.angularVelocity_.magnitude();
    if (w > 1e-6f)
      t.SetRotation(Quaternion::AngleAxis(w * dt * 57.29577951308232f, b.angularVelocity_ / w) * t.rotation());
  }
}

void PhysicsSystem::FixedStep(float dt) {
  ++step_;
  Integrate(dt);
  FilePending();
  Revalidate();
  Detect();
  Dispatch();
}

namespace {
// Slack around the bounds when they stand in for an overlap test: more than the box test's own
// tolerance and the rounding of coordinates within about ±10,000 units.
constexpr float kNearMargin = 0.01f;

// Whether `box` moved by `shift` comes within kNearMargin of `other`: when it does not, the shapes
// inside them cannot overlap, and the exact test is skipped.
[[gnu::always_inline]] inline bool Near(const Bounds& box, Vector3 shift, const Bounds& other) {
  return box.min.x + shift.x <= other.max.x + kNearMargin && box.max.x + shift.x >= other.min.x - kNearMargin &&
         box.min.y + shift.y <= other.max.y + kNearMargin && box.max.y + shift.y >= other.min.y - kNearMargin &&
         box.min.z + shift.z <= other.max.z + kNearMargin && box.max.z + shift.z >= other.min.z - kNearMargin;
}
}  // namespace

PhysicsSystem::Slab PhysicsSystem::SlabOf(const CollisionShape& shape) {
  Slab slab;
  if (shape.type != CollisionShape::Type::Box) return slab;
  const Vector3 h = shape.halfExtents;
  const int axis = h.x <= h.y && h.x <= h.z ? 0 : h.y <= h.z ? 1 : 2;
  const Vector3 local = axis == 0 ? Vector3::right() : axis == 1 ? Vector3::up() : Vector3::forward();
  slab.normal = shape.rotation * local;
  slab.half = axis == 0 ? h.x : axis == 1 ? h.y : h.z;
  slab.offset = Vector3::Dot(shape.center, slab.normal);
  // A rotation that is not of unit length would make the slab a wrong measure: such a box is
  // always tested in full.
  const float length = slab.normal.sqrMagnitude();
  slab.valid = std::fabs(length - 1) < 1e-4f && std::isfinite(slab.offset) && std::isfinite(slab.half);
  return slab;
}

// Whether `other` belongs to the mover's body. The bodies are looked up only when asked: the walk
// up the parents is dear. A static collider found unmoved is never asked: the colliders of an
// awake body (on its object and under it) are filed as moving before the step's tests, and one
// moved under such a body since it was filed, or whose parents moved, is not found unmoved.
bool PhysicsSystem::SameBody(Mover& mv, const Collider& other) {
  if (!mv.bodyKnown) {
    mv.body = slots_[mv.slot].collider->attachedRigidbody();
    mv.bodyKnown = true;
  }
  // other's body can be the mover's only when that body sits on other's object or above it.
  Rigidbody* ra = mv.body;
  return ra && other.transform().IsChildOf(ra->transform()) && ra == other.attachedRigidbody();
}

// Inline where it is called: most pairs end here, on the slab of a marker they are not near.
[[gnu::always_inline]] inline void PhysicsSystem::TestPair(Mover& mv, int oi) {
  const Collider* a = slots_[mv.slot].collider;
  Collider* b = slots_[oi].collider;
  if (!a->isTrigger && !b->isTrigger) return;
  Slot& os = slots_[oi];
  // Nothing runs between the tests of a step: what a static collider is like is looked at once per
  // step, however many movers it lies near (every horse of a field crosses the same markers).
  bool unmoved = false;
  if (os.moving) {
    if (!b->isActiveAndEnabled()) return;
  } else {
    if (os.checkedStep != step_) {
      os.checkedStep = step_;
      os.active = b->isActiveAndEnabled();
      os.unmoved = os.active && b->SameInputs(filedFrom_[oi]);
    }
    if (!os.active) return;
    unmoved = os.unmoved;
    // Beyond the slab of a box's thinnest side for the whole step, with room for the mover's
    // reach, nothing can touch: a marker turned in a curve has bounds far wider than itself.
    if (const Slab& slab = filedSlab_[oi]; unmoved && slab.valid) {
      const float atEnd = Vector3::Dot(mv.center, slab.normal) - slab.offset;
      const float atStart = atEnd - Vector3::Dot(mv.delta, slab.normal);
      const float limit = slab.half + mv.reach + kNearMargin;
      if ((atEnd > limit && atStart > limit) || (atEnd < -limit && atStart < -limit)) return;
    }
  }
  TestShapes(mv, oi, unmoved);
}

void PhysicsSystem::TestShapes(Mover& mv, int oi, bool unmoved) {
  Collider* a = slots_[mv.slot].collider;
  Collider* b = slots_[oi].collider;
  Slot& os = slots_[oi];
  // A static collider made from what it was filed from has the shape it was filed with; any other
  // is measured into storage kept for it (nothing here runs the tests of another pair meanwhile).
  const CollisionShape* shape = &filedShape_[oi];
  const Bounds* box = &os.bounds;
  bool otherMoved = false;
  if (!unmoved) {
    measured_ = b->WorldShape();
    measuredBox_ = measured_.bounds();
    shape = &measured_;
    box = &measuredBox_;
    otherMoved = !os.moving && Moved(measuredBox_, os.bounds);
  }
  const CollisionShape& other = *shape;
  const Bounds& otherBox = *box;
  // A pair that touched in the last step enters nothing new: all that counts is whether it still
  // touches at the end of this one (the samples along the way would only say when it entered).
  // The pair is looked up once: nothing below changes the table before it is touched.
  const uint64_t key = PairKey(mv.slot, oi);
  if (const int known = contacts_.Find(key); known >= 0) {
    const bool overlapsAtEnd = Near(mv.endBox, Vector3::zero(), otherBox) && CollisionShape::Overlap(mv.end, other);
    if (!overlapsAtEnd && !otherMoved) return;
    if (!unmoved && SameBody(mv, *b)) return;
    if (otherMoved) pending_.emplace_back(oi, slots_[oi].generation);
    if (overlapsAtEnd) contacts_.TouchAt(known, step_);
    return;
  }
  // From the start of the step to its end; the first sample that overlaps is when it entered.
  const int samples = mv.samples;
  float when = -1;
  for (int k = 0; k <= samples; ++k) {
    float f = samples == 0 ? 1.f : static_cast<float>(k) / samples;
    Vector3 shift = mv.delta * (f - 1);
    if (Near(mv.endBox, shift, otherBox) && CollisionShape::Overlap(mv.end, shift, other)) {
      when = f;
      break;
    }
  }
  if (when < 0 && !otherMoved) return;
  // Parts of one body never meet, and a moved static collider of the mover's own body is not
  // re-filed from here.
  if (!unmoved && SameBody(mv, *b)) return;
  if (otherMoved) pending_.emplace_back(oi, slots_[oi].generation);
  if (when < 0) return;
  bool overlapsAtEnd =
      when == 1.f || (Near(mv.endBox, Vector3::zero(), otherBox) && CollisionShape::Overlap(mv.end, other));
  bool known = overlapsAtEnd ? contacts_.Touch(key, step_) : contacts_.Contains(key);
  if (!known) entries_.push_back({Ref<Collider>(a), Ref<Collider>(b), when, static_cast<uint32_t>(entries_.size())});
}

void PhysicsSystem::Gather(Nearby& nearby, const int c0[3], const int c1[3]) {
  ++queryStamp_;
  nearby.items.clear();
  for (int x = c0[0]; x <= c1[0]; ++x)
    for (int y = c0[1]; y <= c1[1]; ++y)
      for (int z = c0[2]; z <= c1[2]; ++z)
        if (const std::vector<CellGrid::Item>* cell = grid_.Find(CellKey(x, y, z)))
          for (const CellGrid::Item& item : *cell) {
            Slot& s = slots_[item.id];
            if (s.stamp == queryStamp_) continue;
            s.stamp = queryStamp_;
            nearby.items.push_back(item);
          }
  std::copy(c0, c0 + 3, nearby.cell0);
  std::copy(c1, c1 + 3, nearby.cell1);
  nearby.gridVersion = gridVersion_;
  nearby.valid = true;
}

void PhysicsSystem::Detect() {
  entries_.clear();
  // The movers of the last step are written over, every field of each: making each one afresh
  // would first clear all of its shape.
  size_t count = 0;
  for (int mi : moving_) {
    Slot& m = slots_[mi];
    Collider* a = m.collider;
    if (!a->isActiveAndEnabled()) continue;
    if (count == movers_.size()) movers_.emplace_back();
    Mover& mv = movers_[count++];
    mv.slot = mi;
    mv.samples = 0;
    mv.body = nullptr;
    mv.bodyKnown = false;
    mv.end = a->WorldShape();
    mv.endBox = mv.end.bounds();
    mv.box = mv.endBox;
    Vector3 center = mv.end.type == CollisionShape::Type::Capsule ? (mv.end.a + mv.end.b) * 0.5f : mv.end.center;
    mv.center = center;
    mv.reach = mv.end.type == CollisionShape::Type::Box       ? mv.end.halfExtents.magnitude()
               : mv.end.type == CollisionShape::Type::Capsule ? mv.end.radius + 0.5f * (mv.end.b - mv.end.a).magnitude()
                                                              : mv.end.radius;
    mv.delta = m.hasLast ? center - m.lastCenter : Vector3::zero();
    m.lastCenter = center;
    m.hasLast = true;
    float dist = mv.delta.magnitude();
    if (dist > 1e-6f) {
      float stepLen = std::max(0.5f * mv.end.thickness(), 0.02f);
      // ceil(dist / stepLen) within 1..kMaxSamples, without the library's rounding call.
      float want = std::min(dist / stepLen, static_cast<float>(kMaxSamples));
      int samples = static_cast<int>(want);
      mv.samples = std::max(1, samples + (static_cast<float>(samples) < want));
      mv.box.Encapsulate({mv.endBox.min - mv.delta, mv.endBox.max - mv.delta});
    }
    // Widened by the margin that Near() allows, so that the rounding of the shifted bounds never
    // loses a candidate.
    Vector3 margin{kNearMargin, kNearMargin, kNearMargin};
    mv.box = {mv.box.min - margin, mv.box.max + margin};
  }
  movers_.resize(count);

  // Moving against static: the grid cells each swept box covers.
  for (Mover& mv : movers_) {
    const Bounds& box = mv.box;
    ++queryStamp_;
    candidates_.clear();
    int c0[3] = {CellOf(box.min.x, cellSize_), CellOf(box.min.y, cellSize_), CellOf(box.min.z, cellSize_)};
    int c1[3] = {CellOf(box.max.x, cellSize_), CellOf(box.max.y, cellSize_), CellOf(box.max.z, cellSize_)};
    double cells = double(c1[0] - c0[0] + 1) * (c1[1] - c0[1] + 1) * (c1[2] - c0[2] + 1);
    auto consider = [&](int id) {
      Slot& s = slots_[id];
      if (s.stamp == queryStamp_) return;
      s.stamp = queryStamp_;
      if (s.live && s.bounds.Intersects(box)) candidates_.push_back(id);
    };
    if (cells <= 4096) {
      Nearby& nearby = nearby_[mv.slot];
      if (!nearby.valid || nearby.gridVersion != gridVersion_ || !std::equal(c0, c0 + 3, nearby.cell0) ||
          !std::equal(c1, c1 + 3, nearby.cell1))
        Gather(nearby, c0, c1);
      // The bounds kept with each item spare a visit to every slot that is not near.
      for (const CellGrid::Item& item : nearby.items)
        if (item.bounds.Intersects(box)) candidates_.push_back(item.id);
    } else {  // a huge sweep: cheaper to look at every static collider once
      for (int id = 0; id < static_cast<int>(slots_.size()); ++id)
        if (slots_[id].live && !slots_[id].moving && slots_[id].inGrid) consider(id);
    }
    for (int id : large_) consider(id);
    for (int id : candidates_) TestPair(mv, id);
  }

  // Moving against moving: sweep and prune along x.
  // The order is sorted as (left edge, place) pairs: moving whole movers around costs more.
  order_.clear();
  for (size_t i = 0; i < movers_.size(); ++i) order_.emplace_back(movers_[i].box.min.x, static_cast<int>(i));
  std::sort(order_.begin(), order_.end());
  for (size_t i = 0; i < order_.size(); ++i) {
    Mover& p = movers_[order_[i].second];
    for (size_t j = i + 1; j < order_.size() && order_[j].first <= p.box.max.x; ++j) {
      const Mover& q = movers_[order_[j].second];
      if (!p.box.Intersects(q.box)) continue;
      TestPair(p, q.slot);
    }
  }

  // Pairs not seen overlapping in this step have ended.
  contacts_.KeepOnly(step_);
  // In the order met; entries met at the same moment in the order found (std::stable_sort would
  // take a buffer from the heap in every step with an entry).
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& x, const Entry& y) { return x.when < y.when || (x.when == y.when && x.order < y.order); });
}

namespace {
void Deliver(GameObject& to, Collider& other) {
  if (to.destroyed() || !to.activeInHierarchy()) return;
  auto& comps = to.components();
  for (size_t i = 0, n = comps.size(); i < n && i < comps.size(); ++i) {
    Component& c = *comps[i];
    if (c.destroyed() || !c.enabled() || !to.activeInHierarchy()) continue;
    try {
      c.OnTriggerEnter(other);
    } catch (const std::exception& e) {
      to.world().log().Error("OnTriggerEnter of " + to.name() + " failed: " + e.what());
    }
  }
}

void DeliverBoth(Collider& self, Collider& other) {
  GameObject& own = self.gameObject();
  Deliver(own, other);
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own) Deliver(rb->gameObject(), other);
}
}  // namespace

void PhysicsSystem::Dispatch() {
  if (entries_.empty()) return;
  auto entries = std::move(entries_);
  entries_.clear();
  for (auto& e : entries) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) continue;
    DeliverBoth(*a, *b);
    if (e.a.get() && e.b.get()) DeliverBoth(*b, *a);
  }
  if (entries_.empty()) entries_ = std::move(entries);
}

bool PhysicsSystem::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, bool hitTriggers) {
  FilePending();
  bool found = false;
  float best = maxDistance;
  for (auto& s : slots_) {
    if (!s.live || !s.collider->isActiveAndEnabled() || (!hitTriggers && s.collider->isTrigger)) continue;
    float d = s.collider->WorldShape().Raycast(ray);
    if (d >= 0 && d <= best) {
      best = d;
      hit.collider = s.collider;
      hit.distance = d;
      hit.point = ray.GetPoint(d);
      found = true;
    }
  }
  return found;
}

}  // namespace engine
