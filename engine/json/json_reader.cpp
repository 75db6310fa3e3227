/*
 * Turns JSON text into the engine's JsonValue tree. Parse first checks the nesting depth, then
 * lets nlohmann build its own document, and Convert copies that tree node by node. The depth check
 * has to come first, because both the later steps and the recursion in Convert follow the nesting
 * of the text. Failures come back as an error string with no value set.
 */
#include "engine/json/json_reader.hpp"

#include <nlohmann/json.hpp>

#include "base/json_depth.hpp"

namespace engine {

namespace {
constexpr int kMaxDepth = 256;

// Deeper nesting than any feed needs is refused before parsing, so hostile text cannot exhaust the
// stack.
bool TooDeep(std::string_view text) { return base::JsonNestsDeeperThan(text, kMaxDepth); }

// Recurses once per nesting level. Integers become doubles, exact up to 2^53, and the flag passed
// to Number records that the text held 7 rather than 7.0.
JsonValue Convert(const nlohmann::ordered_json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
    // A throwing parse does not return a discarded value, and JSON text does not produce binary;
    // both cases are here to complete the switch and map to null.
    case nlohmann::json::value_t::discarded: return {};
    case nlohmann::json::value_t::boolean: return JsonValue::Bool(j.get<bool>());
    case nlohmann::json::value_t::number_integer: return JsonValue::Number(static_cast<double>(j.get<int64_t>()), true);
    case nlohmann::json::value_t::number_unsigned:
      return JsonValue::Number(static_cast<double>(j.get<uint64_t>()), true);
    case nlohmann::json::value_t::number_float: return JsonValue::Number(j.get<double>(), false);
    case nlohmann::json::value_t::string: return JsonValue::String(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      std::vector<JsonValue> items;
      items.reserve(j.size());
      for (auto& e : j) items.push_back(Convert(e));
      return JsonValue::Array(std::move(items));
    }
    case nlohmann::json::value_t::object: {
      std::vector<JsonValue::Member> members;
      members.reserve(j.size());
      // The ordered_json variant iterates in insertion order, which is what lets members keep the
      // order of the text.
      for (auto it = j.begin(); it != j.end(); ++it) members.emplace_back(it.key(), Convert(it.value()));
      return JsonValue::Object(std::move(members));
    }
    case nlohmann::json::value_t::binary: return {};
  }
  return {};
}
}  // namespace

JsonResult<JsonValue> JsonReader::Parse(std::string_view text) {
  JsonResult<JsonValue> out;
  if (TooDeep(text)) {
    out.error = "malformed JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return out;
  }
  try {
    auto j = nlohmann::ordered_json::parse(text.begin(), text.end());
    out.value = Convert(j);
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." → the readable part.
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    out.error = "malformed JSON: " + what;
  } catch (const std::exception& e) {
    // Catches what is not a parse_error, such as a number too large for a double, and keeps the
    // library's whole message.
    out.error = std::string("malformed JSON: ") + e.what();
  }
  return out;
}

}  // namespace engine
