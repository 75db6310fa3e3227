/*
 * Builds, reads, edits and prints JSON values. The factories set the type tag together with its
 * payload, and the readers test that tag before touching the payload, falling back to shared empty
 * constants on a mismatch. Arrays and objects sit behind shared pointers, so copying a value is
 * cheap and Append and Set clone the list first when another value shares it. Dump goes back
 * through nlohmann for the text.
 */
#include "engine/json/json_value.hpp"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// The accessors return references, so their fallbacks need storage that outlives the call; a
// temporary would dangle.
const std::string kEmpty;
const std::vector<JsonValue> kNoItems;
const std::vector<JsonValue::Member> kNoMembers;
const JsonValue kNull;

nlohmann::ordered_json ToNlohmann(const JsonValue& v) {
  switch (v.type()) {
    case JsonValue::Type::Null: return nullptr;
    case JsonValue::Type::Bool: return v.asBool();
    case JsonValue::Type::Number:
      // The bounds lie just inside the int64 range (about 9.22e18), since casting a double beyond
      // it is undefined. An integral 3 prints as 3 and a fractional-typed 3 as 3.0, while an
      // integral 1e19 takes the floating-point path.
      if (v.isIntegral() && v.asNumber() >= -9.2e18 && v.asNumber() <= 9.2e18)
        return static_cast<int64_t>(v.asNumber());
      return v.asNumber();
    case JsonValue::Type::String: return v.asString();
    case JsonValue::Type::Array: {
      auto a = nlohmann::ordered_json::array();
      for (auto& i : v.items()) a.push_back(ToNlohmann(i));
      return a;
    }
    case JsonValue::Type::Object: {
      auto o = nlohmann::ordered_json::object();
      // Assigning by key merges repeated names: a:1, b:2, a:3 prints as a:3, b:2, the same value
      // for a that Get finds.
      for (auto& [k, m] : v.members()) o[k] = ToNlohmann(m);
      return o;
    }
  }
  return nullptr;
}
}  // namespace

JsonValue JsonValue::Bool(bool b) {
  JsonValue v;
  v.type_ = Type::Bool;
  v.bool_ = b;
  return v;
}

JsonValue JsonValue::Number(double d, bool integral) {
  JsonValue v;
  v.type_ = Type::Number;
  v.number_ = d;
  v.integral_ = integral;
  return v;
}

JsonValue JsonValue::String(std::string s) {
  JsonValue v;
  v.type_ = Type::String;
  v.string_ = std::move(s);
  return v;
}

JsonValue JsonValue::Array(std::vector<JsonValue> items) {
  JsonValue v;
  v.type_ = Type::Array;
  // Allocated even for an empty list, so the accessors can dereference after checking just the
  // type.
  v.items_ = std::make_shared<std::vector<JsonValue>>(std::move(items));
  return v;
}

JsonValue JsonValue::Object(std::vector<Member> members) {
  JsonValue v;
  v.type_ = Type::Object;
  v.members_ = std::make_shared<std::vector<Member>>(std::move(members));
  return v;
}

const std::string& JsonValue::asString() const { return isString() ? string_ : kEmpty; }
size_t JsonValue::size() const {
  if (isArray()) return items_->size();
  if (isObject()) return members_->size();
  return 0;
}
const JsonValue& JsonValue::operator[](size_t i) const {
  // A wrong type or an index past the end yields the null value, so chained lookups need no checks
  // in between.
  return isArray() && i < items_->size() ? (*items_)[i] : kNull;
}
const std::vector<JsonValue>& JsonValue::items() const { return isArray() ? *items_ : kNoItems; }
const std::vector<JsonValue::Member>& JsonValue::members() const { return isObject() ? *members_ : kNoMembers; }

const JsonValue* JsonValue::Get(std::string_view key) const {
  if (!isObject()) return nullptr;
  // The last of repeated keys wins, as in most readers.
  for (auto it = members_->rbegin(); it != members_->rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

void JsonValue::Append(JsonValue v) {
  // Any value that is not an array is discarded and replaced by an empty one.
  if (!isArray()) *this = Array();
  // Copy on write: without the clone, the new item would also show up in every value sharing this
  // list. Because v is passed by value, appending an array to itself raises the count too, so it
  // adds the old contents rather than a cycle.
  if (items_.use_count() > 1) items_ = std::make_shared<std::vector<JsonValue>>(*items_);
  items_->push_back(std::move(v));
}

void JsonValue::Set(std::string key, JsonValue v) {
  if (!isObject()) *this = Object();
  if (members_.use_count() > 1) members_ = std::make_shared<std::vector<Member>>(*members_);
  for (auto& m : *members_)
    if (m.first == key) {
      m.second = std::move(v);
      return;
    }
  // A new name goes last, which keeps insertion order in the output.
  members_->emplace_back(std::move(key), std::move(v));
}

std::string JsonValue::Dump() const {
  // Indent -1 gives one line, non-ASCII text is written unescaped, and invalid UTF-8 is replaced
  // instead of throwing. Numbers that are not finite print as null.
  return ToNlohmann(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The wording includes the article because JsonReader places it straight after "found" in its
// error messages.
const char* JsonValue::TypeName(Type t) {
  switch (t) {
    case Type::Null: return "null";
    case Type::Bool: return "a boolean";
    case Type::Number: return "a number";
    case Type::String: return "a string";
    case Type::Array: return "an array";
    case Type::Object: return "an object";
  }
  return "?";
}

}  // namespace engine
