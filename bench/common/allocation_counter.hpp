#pragma once

namespace bench {

// Heap allocations of the whole process since it started, counted where every allocation lands:
// malloc, calloc, realloc, the aligned allocators and operator new are replaced in a benchmark
// program, so the GL driver's, SDL's, Asio's and the C++ runtime's allocations are seen as well as
// the game's.
struct Allocations {
  long total = 0;
  // Made by this program's own code: the game's libraries and the header-only libraries compiled
  // into it (Asio among them), including the standard library working on their behalf.
  long game = 0;

  Allocations operator-(const Allocations& o) const { return {total - o.total, game - o.game}; }
};

Allocations AllocationCount();

}  // namespace bench
