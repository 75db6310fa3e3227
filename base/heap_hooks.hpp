#pragma once

namespace base {

// Heap allocations of the whole process since it started, every thread's, counted where every
// allocation lands: malloc, calloc, realloc, the aligned allocators and operator new are replaced
// (base/heap_hooks.cpp), so the GL driver's, SDL's, Asio's and the C++ runtime's allocations are
// seen as well as the game's. Defined only in programs that link heap_hooks.cpp.
struct ProcessAllocations {
  long total = 0;
  // Made by this program's own code: the game's libraries and the header-only libraries compiled
  // into it (Asio among them), including the standard library working on their behalf.
  long game = 0;
};

ProcessAllocations ProcessHeapAllocations();

}  // namespace base
