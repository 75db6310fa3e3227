// The benchmarks' view of the allocator replacements in base/heap_hooks.cpp.
#include "bench/common/allocation_counter.hpp"

#include "base/heap_hooks.hpp"

namespace bench {

Allocations AllocationCount() {
  base::ProcessAllocations a = base::ProcessHeapAllocations();
  return {a.total, a.game};
}

}  // namespace bench
