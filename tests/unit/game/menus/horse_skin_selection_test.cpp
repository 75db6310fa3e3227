/*
 * Checks that giving a horse a type sets its coat, its rider's silks and its base speed together.
 * AssignSkin colours the two mesh renderers and sends a "SpeedVariation" message, which a listener
 * on the same object records for the tests to compare. Unknown types and a short material list are
 * covered as well. A last test works on the colour table alone and needs no world.
 */
#include "game/menus/horse_skin_selection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "game/menus/horse_types.hpp"

namespace {

using game::HorseSkinSelection;
using game::HorseTypes;

// Hears the base speed the skin announces to the rest of the horse.
struct SpeedListener : engine::Component {
  std::vector<float> heard;
  void SpeedVariation(float v) { heard.push_back(v); }
  // The table links the message name to the method, so the name must match the one the skin sends.
  // It is static because a reference to it is returned.
  const engine::MessageTable& Messages() const override {
    static const engine::MessageTable table{{"SpeedVariation", &SpeedListener::SpeedVariation}};
    return table;
  }
};

// The world comes first because the objects below are created in it as the members are
// initialised. Body and rider are separate children, so coat and silks can be read independently.
class HorseSkinTest : public ::testing::Test {
 protected:
  engine::World world{engine::WorldOptions::Quiet()};
  engine::LogCapture log{world.log()};
  engine::GameObject* horse = engine::GameObject::Create("horse");
  engine::GameObject* body = engine::GameObject::Create("body", &horse->transform());
  engine::GameObject* rider = engine::GameObject::Create("rider", &horse->transform());
  SpeedListener* listener = horse->AddComponent<SpeedListener>();
  HorseSkinSelection* skin = horse->AddComponent<HorseSkinSelection>();

  void SetUp() override {
    skin->horsemesh = body->AddComponent<engine::MeshRenderer>();
    skin->jokeymesh = rider->AddComponent<engine::MeshRenderer>();
  }
  engine::Color Coat() const { return body->GetComponent<engine::MeshRenderer>()->material.color; }
  engine::Color Silks() const { return rider->GetComponent<engine::MeshRenderer>()->material.color; }
};

TEST_F(HorseSkinTest, EachTypeAnnouncesItsSpeedAndWearsItsColours) {
  struct Case {
    int32_t type;
    float speed;
    int32_t looksLike;
  };
  // Types outside the catalogue (from a peer or the server) run and look as type 0.
  const Case cases[] = {{0, 10.0f, 0},  {1, 10.0f, 1},  {2, 10.0f, 2},      {3, 10.5f, 3}, {4, 10.5f, 4},
                        {5, 10.8f, 5},  {6, 10.8f, 6},  {7, 11.2f, 7},      {8, 11.6f, 8}, {9, 12.0f, 9},
                        {10, 10.0f, 0}, {-1, 10.0f, 0}, {1000000, 10.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    listener->heard.clear();
    skin->AssignSkin(c.type);
    // Exactly one announcement per call, even when the type falls back to 0.
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_FLOAT_EQ(listener->heard[0], c.speed);
    EXPECT_EQ(Coat(), HorseTypes::SchemeOf(c.looksLike).horse);
    EXPECT_EQ(Silks(), HorseTypes::SchemeOf(c.looksLike).jockey);
  }
  EXPECT_TRUE(log.Contains("horse type 10 is not in the catalogue"));
}

TEST_F(HorseSkinTest, TheLaterCallWins) {
  skin->AssignSkin(9);
  skin->AssignSkin(4);
  // Both speeds are heard in call order, 12.0 for type 9 and then 10.5 for type 4; the last one
  // stands.
  EXPECT_EQ(listener->heard, (std::vector<float>{12.0f, 10.5f}));
  EXPECT_EQ(Coat(), HorseTypes::SchemeOf(4).horse);
}

TEST_F(HorseSkinTest, AModelWithoutAMaterialForTheTypeKeepsItsLookAndSpeed) {
  skin->AssignSkin(3);
  // Two materials leave only indices 0 and 1, so type 5 has none. The call must then stop before
  // it announces a speed, or the horse would run as type 5 while looking like type 3.
  skin->horsematerial.resize(2);
  listener->heard.clear();
  skin->AssignSkin(5);
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_EQ(Coat(), HorseTypes::SchemeOf(3).horse);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no material for type 5"));
}

// Riders tell horses apart by coat and silks together: every pair of schemes differs clearly.
TEST(HorseTypesTest, SchemesAreDistinctAtAGlance) {
  // Straight-line distance between two colours in red, green and blue; alpha is ignored.
  auto distance = [](engine::Color a, engine::Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
  };
  for (int32_t i = 0; i < HorseTypes::Count; ++i)
    for (int32_t j = i + 1; j < HorseTypes::Count; ++j) {
      const auto& a = HorseTypes::SchemeOf(i);
      const auto& b = HorseTypes::SchemeOf(j);
      // Two schemes with the same coat need silks more than 0.5 apart. With silks 0.35 apart, the
      // coats must add more than 0.15.
      EXPECT_GT(distance(a.horse, b.horse) + distance(a.jockey, b.jockey), 0.5f) << a.name << " / " << b.name;
      EXPECT_GT(distance(a.jockey, b.jockey), 0.3f) << a.name << " / " << b.name;
    }
}

}  // namespace
