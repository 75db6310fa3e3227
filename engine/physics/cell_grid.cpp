#include "engine/physics/cell_grid.hpp"

#include <algorithm>

namespace engine {

size_t CellGrid::Home(uint64_t cell) const {
  // Fibonacci hashing: the key packs three axes, so its high bits must reach the low ones.
  return static_cast<size_t>((cell * 0x9E3779B97F4A7C15ull) >> 32) & (buckets_.size() - 1);
}

size_t CellGrid::Locate(uint64_t cell) const {
  size_t mask = buckets_.size() - 1;
  size_t i = Home(cell);
  while (buckets_[i].list >= 0 && buckets_[i].cell != cell) i = (i + 1) & mask;
  return i;
}

const std::vector<CellGrid::Item>* CellGrid::Find(uint64_t cell) const {
  if (used_ == 0) return nullptr;
  const Bucket& b = buckets_[Locate(cell)];
  return b.list >= 0 ? &lists_[b.list] : nullptr;
}

void CellGrid::Grow() {
  std::vector<Bucket> old = std::move(buckets_);
  buckets_.assign(old.empty() ? 64 : old.size() * 2, Bucket{});
  for (const Bucket& b : old)
    if (b.list >= 0) buckets_[Locate(b.cell)] = b;
}

void CellGrid::Add(uint64_t cell, int id, const Bounds& bounds) {
  if ((used_ + 1) * 2 > buckets_.size()) Grow();  // at most half full, so scans stay short
  Bucket& b = buckets_[Locate(cell)];
  if (b.list < 0) {
    b.cell = cell;
    if (!spareLists_.empty()) {
      b.list = spareLists_.back();
      spareLists_.pop_back();
    } else {
      b.list = static_cast<int>(lists_.size());
      lists_.emplace_back();
      // Room for every list to be spare, taken as the grid fills, not as it empties.
      if (spareLists_.capacity() < lists_.capacity()) spareLists_.reserve(lists_.capacity());
    }
    ++used_;
  }
  lists_[b.list].push_back({id, bounds});
}

void CellGrid::Remove(uint64_t cell, int id) {
  if (used_ == 0) return;
  size_t at = Locate(cell);
  if (buckets_[at].list < 0) return;
  auto& v = lists_[buckets_[at].list];
  if (auto p = std::find_if(v.begin(), v.end(), [id](const Item& item) { return item.id == id; }); p != v.end()) {
    *p = v.back();
    v.pop_back();
  }
  if (v.empty()) Erase(at);
}

void CellGrid::Erase(size_t i) {
  spareLists_.push_back(buckets_[i].list);
  buckets_[i].list = -1;
  --used_;
  // Backward-shift deletion: move later members of the probe run into the hole so that every key
  // stays reachable from its home bucket without tombstones.
  size_t mask = buckets_.size() - 1;
  for (size_t j = (i + 1) & mask; buckets_[j].list >= 0; j = (j + 1) & mask) {
    size_t home = Home(buckets_[j].cell);
    // j's key may fill the hole at i unless its home lies cyclically in (i, j].
    bool homeBetween = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (homeBetween) continue;
    buckets_[i] = buckets_[j];
    buckets_[j].list = -1;
    i = j;
  }
}

}  // namespace engine
