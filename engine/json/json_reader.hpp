#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/json/json_value.hpp"

namespace engine {

template <class T>
struct JsonResult {
  std::optional<T> value;
  std::string error;  // empty on success

  bool ok() const { return value.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
};

// Reads JSON text into plain records. A record lists its members with a Visit template:
//
//   struct MyADS {
//     std::string name, id;
//     template <class V> void Visit(V& v) { v("name", name); v("id", id); }
//   };
//   auto ads = JsonReader::FromJson<MyADS>(text);
//
// Members missing from the text (or null) keep their defaults; unknown members are ignored; a
// member of the wrong type, malformed text or a top level that is not an object is an error with
// the place it happened ("array[2].id: expected a string, found a number").
// Members may be bool, integers, floating point, std::string, std::vector of those or of records,
// and records.
class JsonReader {
 public:
  // Any JSON value; errors say where the text went wrong.
  static JsonResult<JsonValue> Parse(std::string_view text);

  template <class T>
  static JsonResult<T> FromJson(std::string_view text) {
    JsonResult<T> out;
    auto doc = Parse(text);
    if (!doc) {
      out.error = doc.error;
      return out;
    }
    if (!doc->isObject()) {
      out.error = std::string("expected a JSON object at the top level, found ") + JsonValue::TypeName(doc->type());
      return out;
    }
    T record{};
    std::string error;
    if (!Read(*doc, record, "", error)) {
      out.error = error;
      return out;
    }
    out.value = std::move(record);
    return out;
  }

  template <class T>
  static std::string ToJson(const T& record) {
    JsonValue v = Write(record);
    return v.Dump();
  }

 private:
  template <class T>
  struct IsVector : std::false_type {};
  template <class U>
  struct IsVector<std::vector<U>> : std::true_type {};

  static std::string Where(const std::string& path) { return path.empty() ? "top level" : path; }
  static bool Fail(std::string& error, const std::string& path, const char* expected, const JsonValue& v) {
    error = Where(path) + ": expected " + expected + ", found " + JsonValue::TypeName(v.type());
    return false;
  }

  template <class T>
  static bool Read(const JsonValue& v, T& out, const std::string& path, std::string& error) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!v.isBool()) return Fail(error, path, "true or false", v);
      out = v.asBool();
    } else if constexpr (std::is_integral_v<T>) {
      double d = v.asNumber();
      if (!v.isNumber() || std::floor(d) != d) return Fail(error, path, "an integer", v);
      if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
          d > static_cast<double>(std::numeric_limits<T>::max())) {
        error = Where(path) + ": " + v.Dump() + " is out of range";
        return false;
      }
      out = static_cast<T>(d);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!v.isNumber()) return Fail(error, path, "a number", v);
      out = static_cast<T>(v.asNumber());
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!v.isString()) return Fail(error, path, "a string", v);
      out = v.asString();
    } else if constexpr (IsVector<T>::value) {
      if (!v.isArray()) return Fail(error, path, "an array", v);
      out.clear();
      out.reserve(v.size());
      for (size_t i = 0; i < v.size(); ++i) {
        typename T::value_type item{};
        if (!Read(v[i], item, path + "[" + std::to_string(i) + "]", error)) return false;
        out.push_back(std::move(item));
      }
    } else {
      if (!v.isObject()) return Fail(error, path, "an object", v);
      bool ok = true;
      auto field = [&](const char* name, auto& member) {
        if (!ok) return;
        const JsonValue* m = v.Get(name);
        if (!m || m->isNull()) return;
        ok = Read(*m, member, path.empty() ? std::string(name) : path + "." + name, error);
      };
      out.Visit(field);
      return ok;
    }
    return true;
  }

  template <class T>
  static JsonValue Write(const T& in) {
    if constexpr (std::is_same_v<T, bool>) {
      return JsonValue::Bool(in);
    } else if constexpr (std::is_arithmetic_v<T>) {
      return JsonValue::Number(static_cast<double>(in), std::is_integral_v<T>);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return JsonValue::String(in);
    } else if constexpr (IsVector<T>::value) {
      JsonValue a = JsonValue::Array();
      for (auto& item : in) a.Append(Write(item));
      return a;
    } else {
      JsonValue o = JsonValue::Object();
      auto field = [&](const char* name, auto& member) { o.Set(name, Write(member)); };
      const_cast<T&>(in).Visit(field);
      return o;
    }
  }
};

}  // namespace engine
