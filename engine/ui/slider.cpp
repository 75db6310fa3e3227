/*
 * Keeps a value inside its range and moves the fill and handle to match; both setters go through
 * Clamp and then UpdateVisuals.
 */
#include "engine/ui/slider.hpp"
#include "engine/core/clone_map.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.hpp"

namespace engine {

float Slider::Clamp(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through std::clamp unchanged, so it becomes the lower bound.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) {
  float c = Clamp(v);
  if (c == value_) return;
  value_ = c;
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Clamps again because the public bounds may have changed since value_ was stored. A reversed
  // range works too: from 10 to 0, value 4 gives 0.6.
  return std::clamp((Clamp(value_) - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (fillRect) {
    fillRect->anchorMin = {0, 0};
    fillRect->anchorMax = {t, 1};
    // The position lives in the Transform, so new anchors move nothing until this call.
    fillRect->SetAnchoredPosition({0, 0});
  }
  if (handleRect) {
    handleRect->anchorMin = {t, 0};
    handleRect->anchorMax = {t, 1};
    handleRect->SetAnchoredPosition({0, 0});
  }
}

void Slider::OnCloned(const CloneMap& map) {
  Selectable::OnCloned(map);
  map.Remap(fillRect);
  map.Remap(handleRect);
}

}  // namespace engine
