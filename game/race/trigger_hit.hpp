#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/component.hpp"

namespace game {

// A position marker across the track: a horse that enters it is told the marker's number, which
// is the marker's own name ("0012" is 12).
class TriggerHit : public engine::Component {
 public:
  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;

  // The number a marker name stands for; none when the name is not a decimal number.
  static std::optional<int32_t> NumberOf(const std::string& name);

 private:
  std::optional<int32_t> number_;
};

}  // namespace game
