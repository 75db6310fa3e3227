// The physics step's own hash tables, checked against std::map under heavy collisions: a lost or
// duplicated entry would make a horse miss a marker, or hear it twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/physics/cell_grid.hpp"
#include "engine/physics/contact_table.hpp"

using namespace engine;

namespace {

std::vector<int> Ids(const CellGrid& grid, uint64_t cell) {
  std::vector<int> ids;
  if (const auto* items = grid.Find(cell))
    for (const auto& item : *items) ids.push_back(item.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST(CellGridTest, KeepsEveryCellReachableThroughGrowthAndRemovals) {
  CellGrid grid;
  std::map<uint64_t, std::multiset<int>> expected;
  std::mt19937 rng(3);
  // Few distinct keys spread over the whole key space, so probe runs form, wrap and break up.
  std::uniform_int_distribution<int> pick(0, 400);
  auto key = [](int k) { return static_cast<uint64_t>(k) * 0x100000001ull + (static_cast<uint64_t>(k) << 42); };
  for (int round = 0; round < 20000; ++round) {
    uint64_t cell = key(pick(rng));
    int id = pick(rng) % 7;
    auto& ids = expected[cell];
    if (rng() % 3 != 0 || ids.empty()) {
      grid.Add(cell, id, {});
      ids.insert(id);
    } else {
      int victim = *ids.begin();
      grid.Remove(cell, victim);
      ids.erase(ids.begin());
      if (ids.empty()) expected.erase(cell);
    }
  }
  size_t occupied = 0;
  for (int k = 0; k <= 400; ++k) {
    auto it = expected.find(key(k));
    std::vector<int> want =
        it == expected.end() ? std::vector<int>{} : std::vector<int>(it->second.begin(), it->second.end());
    ASSERT_EQ(Ids(grid, key(k)), want) << "cell " << k;
    occupied += it != expected.end();
  }
  EXPECT_EQ(grid.cellCount(), occupied);
  grid.Remove(key(9999), 1);  // an absent cell or id is ignored
  EXPECT_EQ(grid.cellCount(), occupied);
}

TEST(ContactTableTest, TracksPairsAcrossStepsLikeAMap) {
  ContactTable table;
  std::map<uint64_t, uint32_t> expected;
  std::mt19937 rng(5);
  auto pair = [](uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; };
  for (uint32_t step = 1; step <= 400; ++step) {
    for (int k = 0; k < 30; ++k) {
      uint64_t p = pair(rng() % 20, rng() % 20);
      bool known = expected.count(p) > 0;
      if (k % 2 == 0) {
        ASSERT_EQ(table.Touch(p, step), known);
      } else {  // a known pair is found, then marked where it lies, as the physics does
        const int at = table.Find(p);
        ASSERT_EQ(at >= 0, known);
        if (at >= 0) table.TouchAt(at, step);
        else table.Touch(p, step);
      }
      expected[p] = step;
    }
    if (step % 7 == 0) {  // a collider goes: every pair with its slot on either side
      uint32_t slot = rng() % 20;
      table.ForgetSlot(static_cast<int>(slot));
      std::erase_if(expected, [&](const auto& kv) {
        return static_cast<uint32_t>(kv.first >> 32) == slot || static_cast<uint32_t>(kv.first) == slot;
      });
    }
    if (step % 3 == 0) {
      table.KeepOnly(step);
      std::erase_if(expected, [&](const auto& kv) { return kv.second != step; });
    }
    ASSERT_EQ(table.size(), expected.size()) << "step " << step;
    for (uint32_t a = 0; a < 20; ++a)
      for (uint32_t b = 0; b < 20; ++b) ASSERT_EQ(table.Contains(pair(a, b)), expected.count(pair(a, b)) > 0);
  }
}

}  // namespace
