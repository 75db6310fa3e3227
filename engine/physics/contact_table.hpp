#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The trigger contacts the physics knows: for each pair of collider slots (a 64-bit pair key), the
// step in which the pair was last seen overlapping. A dense list with an open-addressing index
// rebuilt whenever contacts end; the storage is kept, so a steady race allocates nothing.
class ContactTable {
 public:
  // Room for a few dozen contacts from the start: the first ones of a race cost no allocation.
  ContactTable() {
    items_.reserve(32);
    index_.reserve(128);
  }
  // Marks the pair as overlapping in `step`; returns whether it was known before.
  bool Touch(uint64_t pair, uint32_t step);
  bool Contains(uint64_t pair) const;
  // Where the pair is kept (for TouchAt until the table next changes), or -1 when it is unknown.
  int Find(uint64_t pair) const { return index_.empty() ? -1 : index_[Locate(pair)]; }
  void TouchAt(int item, uint32_t step) { items_[static_cast<std::size_t>(item)].step = step; }
  // Forgets every pair not seen in `step`.
  void KeepOnly(uint32_t step);
  // Forgets every pair with the slot on either side.
  void ForgetSlot(int slot);
  std::size_t size() const { return items_.size(); }

 private:
  struct Item {
    uint64_t pair;
    uint32_t step;
  };

  std::size_t Home(uint64_t pair) const;
  // The index bucket of the pair, or the free bucket where it would go.
  std::size_t Locate(uint64_t pair) const;
  void Reindex();

  std::vector<Item> items_;
  std::vector<int> index_;  // positions in items_, -1: free; a power of two in size, at most half full
};

}  // namespace engine
