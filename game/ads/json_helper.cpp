/*
 * Builds a one-member object around the array text, so [] is read as { "array": []}, and turns a
 * failed read into nullopt plus an optional message.
 */
#include "game/ads/json_helper.hpp"

#include "engine/json/json_reader.hpp"

namespace game {

std::optional<std::vector<MyADS>> JsonHelper::FromJson(std::string_view arrayText, std::string* error) {
  const std::string text = "{ \"array\": " + std::string(arrayText) + "}";
  auto result = engine::JsonReader::FromJson<Wrapper<MyADS>>(text);
  if (!result) {
    if (error) *error = result.error;
    return std::nullopt;
  }
  return result->array;
}

}  // namespace game
