#include "net/handler_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A block given back is the next one taken, whichever allocator type asks; what does not fit a
// block, by size or alignment, goes to and from the heap without touching the kept blocks.
TEST(HandlerMemoryTest, GivenBlocksAreTakenAgainAndOddSizesBypassThem) {
  net::HandlerMemory memory;
  net::HandlerAllocator<std::uint64_t> words(memory);
  std::uint64_t* first = words.allocate(4);
  words.deallocate(first, 4);
  net::HandlerAllocator<char> bytes(words);
  EXPECT_EQ(static_cast<void*>(bytes.allocate(100)), static_cast<void*>(first));

  struct alignas(64) Wide {
    char c[64];
  };
  net::HandlerAllocator<Wide> wide(memory);
  Wide* w = wide.allocate(1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % 64, 0u);
  char* big = bytes.allocate(net::HandlerMemory::kBlock + 1);
  bytes.deallocate(big, net::HandlerMemory::kBlock + 1);
  wide.deallocate(w, 1);
  bytes.deallocate(reinterpret_cast<char*>(first), 100);
  EXPECT_EQ(static_cast<void*>(words.allocate(1)), static_cast<void*>(first));
  words.deallocate(first, 1);
}

}  // namespace
