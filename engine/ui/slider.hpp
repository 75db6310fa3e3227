#pragma once

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class RectTransform;

// A value between minValue and maxValue, shown left to right. When fillRect / handleRect are set the
// slider keeps their anchors at the value (the fill stretches from the left, the handle sits at the
// value), so the renderer only draws images. Dragging it with the pointer sets the value.
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to the range (rounded with wholeNumbers); listeners hear changes only.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  void UpdateVisuals();
  void Awake() override { UpdateVisuals(); }
  void OnCloned(const CloneMap& map) override;

 private:
  float Clamp(float v) const;
  float value_ = 0;
};

}  // namespace engine
