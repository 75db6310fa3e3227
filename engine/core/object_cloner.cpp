/*
 * Copies an object tree in two passes: CloneTree builds the objects and components and records
 * each original with its copy in a CloneMap, then OnCloned hands the finished map to each copied
 * component. A lifecycle batch spans both passes, so Awake and OnEnable wait until the references
 * are settled.
 */
#include "engine/core/object_cloner.hpp"

#include <exception>
#include <string>

#include "engine/core/clone_map.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {

GameObject* ObjectCloner::Instantiate(const GameObject& original, Transform* parent) {
  CloneMap map;
  std::vector<Component*> copies;
  ObjectLifecycle& lifecycle = world_.lifecycle();
  // The whole tree is copied before anything wakes, so that the copy's components find it all.
  lifecycle.BeginBatch();
  GameObject* copy = CloneTree(original, parent, map, copies);
  copy->SetName(original.name() + "(Clone)");
  for (Component* c : copies) {
    try {
      c->OnCloned(map);
    } catch (const std::exception& e) {
      world_.log().Error("OnCloned of " + c->name() + " failed: " + e.what());
    }
  }
  // Wakes the copies only when this closes the outermost batch; inside a scene build they wait for
  // that one to end.
  lifecycle.EndCopyBatch();
  return copy;
}

GameObject* ObjectCloner::CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                                    std::vector<Component*>& copies) {
  GameObject* copy = world_.lifecycle().Create(original.name());
  map.Add(original, *copy);
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  bool parentActive = parent ? parent->gameObject().activeInHierarchy() : true;
  // Written directly, without OnActiveChanged, and before any Attach, which reads it to decide
  // whether the component is queued to wake.
  copy->activeInHierarchy_ = copy->activeSelf_ && parentActive;
  if (parent) {
    copy->transform_.parent_ = parent;
    parent->children_.push_back(&copy->transform_);
  }
  copy->transform_.localPosition_ = original.transform_.localPosition_;
  copy->transform_.localRotation_ = original.transform_.localRotation_;
  copy->transform_.localScale_ = original.transform_.localScale_;
  ++copy->transform_.changes_;
  // Children come before this object's own components, so their components are queued, and wake,
  // first.
  for (Transform* child : original.transform_.children_) CloneTree(child->gameObject(), &copy->transform_, map, copies);
  for (auto& comp : original.components_) {
    if (comp->destroyPending_) continue;
    if (!comp->clone_) {
      world_.log().Error(std::string("Instantiate: a component of ") + original.name() + " (" + comp->typeName_ +
                         ") cannot be copied; it is left out of the copy");
      continue;
    }
    auto clone = comp->clone_(*comp);
    // The hook bits must be in place before Attach, which picks the update lists by them; `clone_`
    // lets the copy be copied in turn.
    clone->hooks_ = comp->hooks_;
    clone->clone_ = comp->clone_;
    clone->typeName_ = comp->typeName_;
    Component& added = *clone;
    copy->Attach(std::move(clone));
    map.Add(*comp, added);
    copies.push_back(&added);
  }
  return copy;
}

}  // namespace engine
