#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/my_ads.hpp"

namespace game {

// Reads a JSON array of records: the array is wrapped as the member "array" of an object and read
// with the engine's JSON reader.
struct JsonHelper {
  template <class T>
  struct Wrapper {
    std::vector<T> array;
    template <class V>
    void Visit(V& v) {
      v("array", array);
    }
  };

  // The promoted apps of a feed's array; nothing, with `error` set, when it does not read.
  static std::optional<std::vector<MyADS>> FromJson(std::string_view arrayText, std::string* error = nullptr);
};

}  // namespace game
