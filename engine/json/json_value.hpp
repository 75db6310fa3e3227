/*
 * Holds one JSON value of any kind as a type tag plus a field for each kind of payload. Reading is
 * forgiving: a mismatched type gives a fallback, an empty list or nullptr rather than an error, so
 * callers that must tell the difference check the type first. Copies share array and object
 * storage until one of them is changed through Append or Set.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// A parsed JSON document (see JsonReader). Members keep the order of the text.
class JsonValue {
 public:
  enum class Type { Null, Bool, Number, String, Array, Object };
  using Member = std::pair<std::string, JsonValue>;

  JsonValue() = default;
  static JsonValue Bool(bool b);
  // The integral flag does not round d; it affects how the number is printed and what isIntegral
  // reports.
  static JsonValue Number(double d, bool integral);
  static JsonValue String(std::string s);
  static JsonValue Array(std::vector<JsonValue> items = {});
  static JsonValue Object(std::vector<Member> members = {});

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isBool() const { return type_ == Type::Bool; }
  bool isNumber() const { return type_ == Type::Number; }
  bool isString() const { return type_ == Type::String; }
  bool isArray() const { return type_ == Type::Array; }
  bool isObject() const { return type_ == Type::Object; }
  // The number was written without fraction or exponent.
  bool isIntegral() const { return type_ == Type::Number && integral_; }

  // No conversion takes place: the string "true" gives the fallback, as does the number 1.
  bool asBool(bool fallback = false) const { return isBool() ? bool_ : fallback; }
  double asNumber(double fallback = 0) const { return isNumber() ? number_ : fallback; }
  const std::string& asString() const;

  // Arrays.
  size_t size() const;
  const JsonValue& operator[](size_t index) const;
  const std::vector<JsonValue>& items() const;
  // Objects: the member of that name, or nullptr.
  const JsonValue* Get(std::string_view key) const;
  // True also for a member whose value is null; use Get and isNull to tell the two apart.
  bool Has(std::string_view key) const { return Get(key) != nullptr; }
  const std::vector<Member>& members() const;

  void Append(JsonValue v);
  void Set(std::string key, JsonValue v);

  // Compact JSON text.
  std::string Dump() const;

  static const char* TypeName(Type t);

 private:
  Type type_ = Type::Null;
  bool bool_ = false;
  bool integral_ = false;
  double number_ = 0;
  std::string string_;
  // Shared between copies, so code that modifies the list must first make sure it is the sole
  // owner, as Append does.
  std::shared_ptr<std::vector<JsonValue>> items_;
  std::shared_ptr<std::vector<Member>> members_;
};

}  // namespace engine
