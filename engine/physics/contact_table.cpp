/*
 * Finds a pair by hashing its key to a bucket and probing onward, wrapping round, until the pair
 * or a free bucket turns up; the index must not be empty.
 */
#include "engine/physics/contact_table.hpp"

#include <algorithm>

namespace engine {

size_t ContactTable::Home(uint64_t pair) const {
  return static_cast<size_t>((pair * 0x9E3779B97F4A7C15ull) >> 32) & (index_.size() - 1);
}

size_t ContactTable::Locate(uint64_t pair) const {
  size_t mask = index_.size() - 1;
  size_t i = Home(pair);
  while (index_[i] >= 0 && items_[index_[i]].pair != pair) i = (i + 1) & mask;
  return i;
}

void ContactTable::Reindex() {
  size_t size = 16;
  while (size < items_.size() * 2 + 2) size *= 2;
  index_.assign(size, -1);  // keeps the storage when it shrinks
  for (size_t k = 0; k < items_.size(); ++k) index_[Locate(items_[k].pair)] = static_cast<int>(k);
}

bool ContactTable::Contains(uint64_t pair) const { return !index_.empty() && index_[Locate(pair)] >= 0; }

bool ContactTable::Touch(uint64_t pair, uint32_t step) {
  if (index_.empty()) Reindex();
  size_t at = Locate(pair);
  if (index_[at] >= 0) {
    items_[index_[at]].step = step;
    return true;
  }
  items_.push_back({pair, step});
  // With 16 buckets the eighth item gives 8 * 2 + 2 = 18, so the rebuild goes to 32 and files the
  // new item too; otherwise the bucket found above still holds.
  if (items_.size() * 2 + 2 > index_.size()) Reindex();
  else index_[at] = static_cast<int>(items_.size() - 1);
  return false;
}

void ContactTable::KeepOnly(uint32_t step) {
  // Erasing shifts the later items down, so the positions in the index must be rebuilt.
  if (std::erase_if(items_, [step](const Item& c) { return c.step != step; }) > 0) Reindex();
}

// Slots are reused: a pair left behind would make a new collider's first contact look known.
void ContactTable::ForgetSlot(int slot) {
  auto s = static_cast<uint32_t>(slot);
  auto touches = [s](const Item& c) {
    return static_cast<uint32_t>(c.pair >> 32) == s || static_cast<uint32_t>(c.pair & 0xFFFFFFFFu) == s;
  };
  if (std::erase_if(items_, touches) > 0) Reindex();
}

}  // namespace engine
