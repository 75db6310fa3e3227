/*
 * Works out world placement by walking up the parent chain on each call; nothing is cached, so
 * deep hierarchies cost more to read. World-space writes are turned into local values through the
 * parent and stored by the SetLocal methods. Edits to the hierarchy keep parent_ and the parent's
 * children_ in step.
 */
#include "engine/core/transform.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent * local, so local is the parent's inverse * q; normalizing keeps
  // rounding errors from building up.
  SetLocalRotation(parent_ ? (parent_->rotation().inverse() * q).normalized() : q);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 d = rotation().inverse() * (world - position());
  Vector3 s = lossyScale();
  // An axis with zero scale cannot be undone, so its value passes through undivided.
  auto safe = [](float v) { return std::fabs(v) < 1e-12f ? 1.0f : v; };
  return {d.x / safe(s.x), d.y / safe(s.y), d.z / safe(s.z)};
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
  Vector3 dir = worldTarget - position();
  // A target at our own position gives no direction, so the rotation stays.
  if (dir.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(dir, up));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// A transform counts as its own child, which also makes SetParent refuse to put one under itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // World values must be read before the links change, as they depend on the old parent.
  Vector3 p = position();
  Quaternion r = rotation();
  Vector3 s = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  ++changes_;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(r);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    auto safe = [](float v) { return std::fabs(v) < 1e-12f ? 1.0f : v; };
    // World scale 2 under a parent of scale 4 gives local scale 0.5.
    localScale_ = {s.x / safe(ps.x), s.y / safe(ps.y), s.z / safe(ps.z)};
  }
  owner_->world().lifecycle().OnActiveChanged(*owner_);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  // A plain name matches direct children only. With "Panel/Title" each child called "Panel" is
  // tried until one has a "Title".
  for (Transform* c : children_) {
    if (c->owner_->destroyPending() || c->owner_->name() != head) continue;
    if (slash == std::string_view::npos) return c;
    if (Transform* t = c->Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_->children_.push_back(this);
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  // Removed first, so index is the final place: moving A to 2 in A, B, C gives B, C, A.
  std::erase(parent_->children_, this);
  index = std::clamp(index, 0, static_cast<int>(parent_->children_.size()));
  parent_->children_.insert(parent_->children_.begin() + index, this);
}

}  // namespace engine
