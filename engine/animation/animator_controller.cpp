/*
 * Finds states and parameters by exact name with a linear scan: the first of equal names wins, and
 * an unknown name gives null.
 */
#include "engine/animation/animator_controller.hpp"

namespace engine {

const AnimatorStateDef* AnimatorController::FindState(const std::string& n) const {
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

const AnimatorParameterDef* AnimatorController::FindParameter(const std::string& n) const {
  for (auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

}  // namespace engine
