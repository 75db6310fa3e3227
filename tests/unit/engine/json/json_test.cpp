/*
 * Reads JSON text into plain records and checks the values, the defaults and the error messages. A
 * record lists its members in Visit, and nested records are reached through the member that holds
 * them. The result of FromJson tests true on success and otherwise carries an error text, so it is
 * checked before its record is used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/json_reader.hpp"

using namespace engine;

namespace {

struct MyADS {
  std::string name, id;
  // Takes any visitor, so the one list of names serves both FromJson and ToJson.
  template <class V>
  void Visit(V& v) {
    v("name", name);
    v("id", id);
  }
};

struct Wrapper {
  std::vector<MyADS> array;
  // Differs from zero, so a member left alone can be told from one that was read as 0.
  int priority = -1;
  float scale = 1;
  bool on = false;
  template <class V>
  void Visit(V& v) {
    v("array", array);
    v("priority", priority);
    v("scale", scale);
    v("on", on);
  }
};

TEST(JsonTest, ReadsRecordsKeepingDefaultsForMissingMembers) {
  // The feed's array, wrapped the way the promotion panel wraps it.
  std::string feed = R"([{"name":"Race","id":"com.a"},{"name":"Cup","id":"com.b","extra":3}])";
  auto w = JsonReader::FromJson<Wrapper>("{\"array\":" + feed + "}");
  ASSERT_TRUE(w) << w.error;
  ASSERT_EQ(w->array.size(), 2u);
  EXPECT_EQ(w->array[1].id, "com.b");
  EXPECT_EQ(w->priority, -1);
  // Writes the record out and reads it back, so both directions must agree on the names.
  EXPECT_TRUE(JsonReader::FromJson<Wrapper>(JsonReader::ToJson(*w))->array[0].name == "Race");
}

TEST(JsonTest, BadTextAndWrongTypesAreErrorsNotCrashes) {
  struct Case {
    std::string text;
    // Only a part of the message has to match. Where a path is given, it leads to the bad value:
    // array[0].id is the id of the first element.
    const char* errorPart;
  };
  const Case cases[] = {
      {"", "malformed JSON"},
      {"{\"array\":[", "malformed JSON"},
      {"{\"array\":[{\"name\":\"x\"}]", "malformed JSON"},
      {"{'array':[]}", "malformed JSON"},
      {"[1,2]", "expected a JSON object at the top level"},
      {"{\"array\":[{\"id\":7}]}", "array[0].id: expected a string, found a number"},
      {"{\"priority\":1.5}", "priority: expected an integer"},
      {"{\"priority\":1e12}", "priority: 1000000000000.0 is out of range"},
      {"{\"on\":\"yes\"}", "on: expected true or false"},
      {"{\"array\":{}}", "array: expected an array"},
      {std::string(100000, '['), "nested deeper"},
      {"{\"name\":\"\xff\xfe\"}", "malformed JSON"},
  };
  for (const auto& c : cases) {
    auto r = JsonReader::FromJson<Wrapper>(c.text);
    // Cut to 40 characters because one of the texts is 100000 brackets long.
    EXPECT_FALSE(r) << c.text.substr(0, 40);
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.text.substr(0, 40) << " → " << r.error;
  }
  // Also shows that the whole number 2 is accepted for a float member.
  EXPECT_TRUE(JsonReader::FromJson<Wrapper>("{\"priority\":null,\"scale\":2}")) << "null keeps the default";
}

}  // namespace
