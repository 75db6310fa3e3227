#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/bounds.hpp"

namespace engine {

// The physics broadphase's hash grid: a list of collider slots (with the bounds they were filed
// with) per occupied cell, found by the cell's key. Open addressing with linear probing, so a lookup is a multiply and
// a short scan of one array; emptied lists are kept for reuse, so a grid whose occupancy churns stops allocating.
class CellGrid {
 public:
  struct Item {
    int id;
    Bounds bounds;
  };

  void Add(uint64_t cell, int id, const Bounds& bounds);
  // Removes one occurrence of id from the cell (its order within the cell is not kept).
  void Remove(uint64_t cell, int id);
  // The slots filed in the cell, or nullptr when it is empty.
  const std::vector<Item>* Find(uint64_t cell) const;
  std::size_t cellCount() const { return used_; }

 private:
  struct Bucket {
    uint64_t cell = 0;
    int list = -1;  // index into lists_, -1: free
  };

  std::size_t Home(uint64_t cell) const;
  std::size_t Locate(uint64_t cell) const;  // the bucket holding the cell, or the free bucket where it goes
  void Grow();
  void Erase(std::size_t bucket);

  std::vector<Bucket> buckets_;
  std::vector<std::vector<Item>> lists_;
  std::vector<int> spareLists_;
  std::size_t used_ = 0;
};

}  // namespace engine
